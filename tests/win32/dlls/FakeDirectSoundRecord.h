#pragma once

// What the fake dsound.dll (tests/win32/dlls/dsound.cpp) saw, readable from any program in the
// same process: find the loaded "dsound.dll" and call its exports
//   const fakedsound::Record* FakeDirectSoundGetRecord();
//   void FakeDirectSoundReset(const fakedsound::Failures* failures);  // null: no failures
// Reset only while no device or buffer of the fake is alive.

#include <cstdint>

namespace fakedsound {

enum Call : std::uint32_t {
    kCreateDevice = 1,
    kSetCooperativeLevel,  // value: the level
    kCreateBuffer,         // value: the description's flags
    kDuplicateBuffer,      // buffer: the new one; value: the original's id
    kLock,                 // value: the bytes asked for
    kUnlock,               // value: the bytes written
    kPlay,                 // value: the play flags
    kStop,
    kSetPosition,          // value: the position
    kSetVolume,            // value: the volume
    kReleaseBuffer,
    kReleaseDevice,
};

struct CallRecord {
    std::uint32_t call;
    std::uint32_t buffer;  // buffer id, 0 for device calls
    std::int32_t value;
};

struct BufferRecord {
    std::uint32_t id;              // 1-based, in creation order
    std::uint32_t original;        // the id it duplicates, 0 for a buffer made from a description
    std::uint32_t flags;           // the description's flags (a duplicate: its original's)
    std::uint32_t bytes;
    std::uint32_t channels;
    std::uint32_t sampleRate;
    std::uint32_t bitsPerSample;
    std::uint32_t released;        // 1 once the last reference went
    std::uint32_t playing;
    std::uint32_t looping;
    std::int32_t volume;
    std::uint32_t position;
    std::uint32_t plays;
    std::uint32_t stops;
    std::uint32_t sampleHash;      // FNV-1a of the buffer's bytes at the last unlock
};

struct Failures {
    std::uint32_t createDevice;      // nonzero: DirectSoundCreate8 fails
    std::uint32_t cooperativeLevel;  // nonzero: SetCooperativeLevel fails
    std::uint32_t lockBytes;         // Lock fails on buffers of exactly this many bytes
    std::uint32_t duplicateBytes;    // duplicating a buffer of exactly this many bytes fails
    std::uint32_t splitLockAt;       // nonzero: a lock hands its bytes over in two parts, split here
};

inline constexpr std::uint32_t kMaxBuffers = 256;
inline constexpr std::uint32_t kMaxCalls = 8192;

struct Record {
    std::uint32_t devicesCreated;
    std::uint32_t devicesLive;
    std::uint32_t cooperativeLevel;
    std::uint32_t buffersCreated;  // every buffer made, duplicates included; records past kMaxBuffers are dropped
    std::uint32_t buffersLive;
    std::uint32_t callCount;       // calls made; calls past kMaxCalls are not kept
    BufferRecord buffers[kMaxBuffers];
    CallRecord calls[kMaxCalls];
};

// FNV-1a, 32 bits: how a reader checks that a buffer holds the samples it expects.
inline std::uint32_t HashBytes(const std::uint8_t* bytes, std::uint32_t size) {
    std::uint32_t hash = 2166136261u;
    for (std::uint32_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

using GetRecordFunction = const Record* (*)();
using ResetFunction = void (*)(const Failures*);

}  // namespace fakedsound
