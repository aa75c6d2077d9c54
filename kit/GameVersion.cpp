#include "kit/GameVersion.h"

namespace kit {

namespace {

// One fingerprint: the executable whose image holds word at address.
struct VersionSignature {
    std::uint32_t address;
    std::uint32_t word;
    std::uint32_t code;
};

// Tested in this order; the first word that reads and matches decides.
constexpr VersionSignature kSignatures[] = {
    {0x401000, 0x53EC8B55, kGameVersion10UsCompact},
    {0x401000, 0x16197BE9, kGameVersion10UsHoodlum},
    {0x8245BC, 0x000094BF, kGameVersion10Eu},
    {0x8252FC, 0x000094BF, kGameVersion101Us},
    {0x82533C, 0x000094BF, kGameVersion101Eu},
    {0x858D51, 0x3539F633, kGameVersionNewSteamR2},
    {0x858C61, 0x3539F633, kGameVersionNewSteamR2Lv},
};

}  // namespace

std::uint32_t DetectGameVersion(ImageWordReader read, void* context) {
    if (read == nullptr) return kGameVersionUnknown;
    for (const VersionSignature& s : kSignatures) {
        std::uint32_t word = 0;
        if (read(s.address, &word, context) && word == s.word) return s.code;
    }
    return kGameVersionUnknown;
}

}  // namespace kit
