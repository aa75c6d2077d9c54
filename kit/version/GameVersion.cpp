#include "kit/version/GameVersion.h"

#include "game/VersionFingerprints.h"

namespace kit {

namespace {

// One fingerprint: the executable whose image holds the word.
struct VersionSignature {
    game::version_fingerprint::Word word;
    std::uint32_t code;
};

namespace fingerprint = game::version_fingerprint;

// Tested in this order; the first word that reads and matches decides.
constexpr VersionSignature kSignatures[] = {
    {fingerprint::k10UsCompact, kGameVersion10UsCompact}, {fingerprint::k10UsHoodlum, kGameVersion10UsHoodlum},
    {fingerprint::k10Eu, kGameVersion10Eu},               {fingerprint::k101Us, kGameVersion101Us},
    {fingerprint::k101Eu, kGameVersion101Eu},             {fingerprint::kNewSteamR2, kGameVersionNewSteamR2},
    {fingerprint::kNewSteamR2Lv, kGameVersionNewSteamR2Lv},
};

}  // namespace

std::uint32_t DetectGameVersion(ImageWordReader read, void* context) {
    if (read == nullptr) return kGameVersionUnknown;
    for (const VersionSignature& s : kSignatures) {
        std::uint32_t word = 0;
        if (read(s.word.address, &word, context) && word == s.word.value) return s.code;
    }
    return kGameVersionUnknown;
}

}  // namespace kit
