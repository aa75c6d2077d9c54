#pragma once

// LXR: the rigid part tracks of an animated weapon model. Each key places one part frame relative
// to the clump's root frame; "LXR2" adds a visibility mask per frame.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "weaponlib/motion/Quaternion.h"

namespace weaponlib {

struct LxrKey {
    float tx = 0.0f;
    float ty = 0.0f;
    float tz = 0.0f;
    Quaternion rotation;
};

struct LxrTrack {
    std::vector<std::string> partNames;
    std::vector<LxrKey> keys;                  // frame-major: frame f, part p at f * partCount + p
    std::vector<std::uint32_t> visibilityMasks;  // one per frame; empty without masks
    std::uint32_t frameCount = 0;
    std::uint32_t durationMs = 0;
};

// What one reader accepts. Lumvex's reload model reads a reduced form: no masks, longer clips only.
struct LxrFormatRules {
    bool acceptVisibilityMasks = true;  // "LXR2"
    std::uint32_t minDurationMs = 30;
};

inline constexpr LxrFormatRules kWeaponMotionLxrRules{true, 30};
inline constexpr LxrFormatRules kLumvexReloadLxrRules{false, 500};

inline constexpr std::uint32_t kLxrMinFrames = 2;
inline constexpr std::uint32_t kLxrMaxFrames = 600;
inline constexpr std::uint32_t kLxrMinParts = 1;
inline constexpr std::uint32_t kLxrMaxParts = 32;
inline constexpr std::uint32_t kLxrMaxDurationMs = 10000;
inline constexpr float kLxrMaxTranslation = 5.0f;

// The size gate a clip file passes before it is read.
inline constexpr std::size_t kLxrMinFileBytes = 16;
inline constexpr std::size_t kLxrMaxFileBytes = 600000;
bool IsLxrFileSizeAllowed(std::uint64_t size);

// Reads a whole clip. The track is emptied first and filled only when every rule holds.
bool ParseLxr(LxrTrack& track, const std::uint8_t* data, std::size_t size,
              const LxrFormatRules& rules = kWeaponMotionLxrRules);

// The pose of one part timeMs after the clip started; rest pose for a part or track it does not hold.
LxrKey SampleLxr(const LxrTrack& track, std::uint32_t part, std::uint32_t timeMs);

// The frame whose visibility mask holds at timeMs: a part shows or hides at a key's time and keeps
// that state until the next key's time. Only meaningful for a track with masks.
std::uint32_t LxrMaskFrame(const LxrTrack& track, std::uint32_t timeMs);

// Whether part is drawn at timeMs; true for a track without masks.
bool IsLxrPartVisible(const LxrTrack& track, std::uint32_t part, std::uint32_t timeMs);

}  // namespace weaponlib
