/*
 * Reads the ANP3 headers as chains of reads that stop at the first mismatch. Each field taken
 * moves the shared reader forward, so the calls must follow the order of the file. After a failure
 * the reader stays where the chain stopped, and outputs read before that point keep their new
 * values.
 */
#include "weaponlib/files/IfpHeaders.h"

#include <cstring>

namespace weaponlib {

namespace {

constexpr std::size_t kNameBytes = 24;

}  // namespace

bool ReadIfpFileHeader(LittleEndianReader& in, const char* blockName, std::uint32_t animationCount) {
    const std::uint8_t* tag = nullptr;
    std::uint32_t rest = 0, animations = 0;
    if (!in.Take(4, tag) || std::memcmp(tag, "ANP3", 4) != 0) return false;
    // Remaining() is evaluated after the tag and this count were taken, so a 100-byte file must
    // hold 92 here.
    if (!in.ReadU32(rest) || rest != in.Remaining()) return false;
    if (!in.ExpectFixedText(kNameBytes, blockName)) return false;
    return in.ReadU32(animations) && animations == animationCount;
}

bool ReadIfpAnimationHeader(LittleEndianReader& in, const char* animName, std::uint32_t& objectCount,
                            std::uint32_t& frameBytes) {
    std::uint32_t zero = 1;
    if (!in.ExpectFixedText(kNameBytes, animName)) return false;
    return in.ReadU32(objectCount) && in.ReadU32(frameBytes) && in.ReadU32(zero) && zero == 0;
}

bool ReadIfpObjectHeader(LittleEndianReader& in, std::uint32_t& frameType, std::uint32_t& keyCount,
                         std::uint32_t& bone) {
    const char* name = nullptr;
    return in.ReadFixedText(kNameBytes, name) && in.ReadU32(frameType) && in.ReadU32(keyCount) && in.ReadU32(bone);
}

}  // namespace weaponlib
