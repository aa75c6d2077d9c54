#include "ombrix/engine/quelloth/state/QuellothIfp.h"

#include <cmath>
#include <cstring>

#include "ombrix/engine/assets/PedSkeletonBones.h"

namespace ombrix {

namespace {

// One object for each bone of the victim's skeleton.
constexpr std::uint32_t kObjectCount = kPedSkeletonBoneCount;
constexpr std::uint32_t kKeySize = 20;
constexpr std::uint32_t kNameSize = 24;

class Reader {
public:
    Reader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
    bool Has(std::size_t count) const { return count <= size_ - at_; }
    std::uint32_t U32() {
        std::uint32_t v;
        std::memcpy(&v, bytes_ + at_, 4);
        at_ += 4;
        return v;
    }
    float F32() {
        float v;
        std::memcpy(&v, bytes_ + at_, 4);
        at_ += 4;
        return v;
    }
    const char* Name() {
        const char* n = reinterpret_cast<const char*>(bytes_ + at_);
        at_ += kNameSize;
        return n;
    }
    std::size_t At() const { return at_; }

private:
    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
};

bool NameTerminated(const char* name) { return std::memchr(name, 0, kNameSize) != nullptr; }
bool NameIs(const char* name, const char* expected) { return NameTerminated(name) && std::strcmp(name, expected) == 0; }

}  // namespace

bool ValidateQuellothIfp(const std::uint8_t* bytes, std::size_t size) {
    if (bytes == nullptr || size < kQuellothIfpMinSize || size > kQuellothIfpMaxSize) return false;
    Reader r(bytes, size);
    if (std::memcmp(bytes, "ANP3", 4) != 0) return false;
    r.U32();
    if (r.U32() != size - 8) return false;
    if (!NameIs(r.Name(), kQuellothBlockName)) return false;
    if (r.U32() != 1) return false;
    if (!NameIs(r.Name(), kQuellothPullName)) return false;
    if (r.U32() != kObjectCount) return false;
    const std::uint32_t frameDataSize = r.U32();
    if (r.U32() != 0) return false;

    std::uint64_t keyTotal = 0;
    bool seen[kObjectCount] = {};
    float firstLast = 0.0f;
    for (std::uint32_t object = 0; object < kObjectCount; ++object) {
        if (!r.Has(kNameSize + 12)) return false;
        if (!NameTerminated(r.Name())) return false;
        if (r.U32() != 1) return false;
        const std::uint32_t keys = r.U32();
        if (keys < 2 || keys > 600) return false;
        const int slot = PedSkeletonSlot(r.U32());
        if (slot < 0 || seen[slot]) return false;
        seen[slot] = true;
        if (!r.Has(static_cast<std::size_t>(keys) * kKeySize)) return false;
        float previous = -1.0f;
        float time = 0.0f;
        for (std::uint32_t k = 0; k < keys; ++k) {
            float sum = 0.0f;
            for (int c = 0; c < 4; ++c) {
                const float q = r.F32();
                if (!std::isfinite(q)) return false;
                sum += q * q;
            }
            if (sum < 0.98f || sum > 1.02f) return false;
            time = r.F32();
            if (!std::isfinite(time) || time < 0.0f || time > 10.0f || !(time > previous)) return false;
            if (k == 0 && time > 0.0001f) return false;
            previous = time;
        }
        if (time < 0.05f) return false;
        if (object == 0) {
            firstLast = time;
        } else if (std::fabs(time - firstLast) > 0.001f) {
            return false;
        }
        keyTotal += keys;
    }
    return keyTotal * kKeySize == frameDataSize && r.At() == size;
}

}  // namespace ombrix
