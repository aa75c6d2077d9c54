#include "kit/version/GameVersion.h"

#include "kit/memory/CheckedMemory.h"

namespace kit {

namespace {

// Some signature words lie in data sections, and on another executable any of them may be
// unmapped: each is read only after its region was found readable.
bool ReadImageWord(std::uint32_t address, std::uint32_t* word, void*) {
    return ReadCommittedMemory(address, word, sizeof(*word));
}

}  // namespace

std::uint32_t GetGameVersion() {
    return DetectGameVersion(&ReadImageWord, nullptr);
}

}  // namespace kit
