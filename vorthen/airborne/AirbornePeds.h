#pragma once

// People thrown by the air blast fly with a whole-body animation of 1.6 s from the module's own
// file, driven frame by frame until they land, a ped state ends it, or 12 s have passed. Up to 128
// are in flight at once. Blocks, references and associations go through the same game table as
// the player's reload animation, so every decision here runs against a fake game on the host.

#include <cstdint>

#include "weaponlib/reload/AnimationHost.h"

namespace vorthen {

struct AirborneEntry {
    std::int32_t reference = -1;  // ped-pool index x 256 + the slot's flag byte; -1 when free
    game::CPed* ped = nullptr;
    game::CAnimBlendAssociation* association = nullptr;
    std::uint32_t startMs = 0;
};

// What the flight's end depends on, read from the ped each frame.
struct FlightState {
    std::uint32_t elapsedMs = 0;
    std::uint8_t flags46C = 0;
    std::uint8_t flags46D = 0;
    std::uint8_t flags472 = 0;
    std::uint32_t attachedPointer = 0;
    float verticalSpeed = 0.0f;
};

inline constexpr std::uint32_t kMaxFlightMs = 12000;
inline constexpr std::uint32_t kLandingGraceMs = 180;
inline constexpr float kLandedSpeed = 0.08f;
inline constexpr float kAirborneBlendRate = 14.0f;
inline constexpr std::uint16_t kAirborneStartFlags = 0x15;

bool FlightContinues(const FlightState& state);
// The animation's time for an elapsed flight: it holds its last pose after 1.6 s.
float FlightAnimationTime(std::uint32_t elapsedMs);

struct AirbornePeds {
    static constexpr std::uint32_t kCapacity = 128;

    explicit AirbornePeds(const weaponlib::AnimationHost& host) : host_(&host) {}
    AirbornePeds(const AirbornePeds&) = delete;
    AirbornePeds& operator=(const AirbornePeds&) = delete;

    bool IsLoaded() const;
    // The remembered clip lasts the flight's 1.6 s; one that does not is never played.
    bool ClipLengthUsable() const;
    bool Load(const wchar_t* path);
    game::CAnimBlendAssociation* FindAssociation(const AirborneEntry& entry) const;
    // Blends the animation out when it still plays and frees the entry.
    void StopEntry(AirborneEntry& entry);
    void ReleaseBlockReference();
    const weaponlib::AnimationHost& Host() const { return *host_; }
    game::CPed* ResolvePed(std::int32_t reference) const;

    AirborneEntry entries[kCapacity];
    game::CAnimBlock* block = nullptr;
    game::CAnimBlendHierarchy* hierarchy = nullptr;
    std::int32_t blockIndex = -1;
    std::int32_t animIndex = -1;
    std::uint8_t referenceTaken = 0;
    const char* lastError = nullptr;

private:
    bool Fail(const char* sentence);
    bool BlockLoaded() const;
    bool LoadFromFile(const wchar_t* path);
    void TakeBlockReference();
    void FreeAll();

    const weaponlib::AnimationHost* host_;
};

struct Airborne {
    static bool Start(AirbornePeds& table, game::CPed* ped, std::uint32_t nowMs);
    static void Update(AirbornePeds& table, std::uint32_t nowMs);
    // The game's finish callback: data is the entry.
    static void GAME_CDECL ClearEntry(game::CAnimBlendAssociation* association, void* entry) noexcept;
    static void Reset(AirbornePeds& table);
};

}  // namespace vorthen
