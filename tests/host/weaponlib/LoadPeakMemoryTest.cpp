// Loading a large vertex clip or sound must never hold the file twice: the bytes allocated while a
// file is read and parsed peak at its size plus a small constant.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "tests/fixtures/LargestAssetFiles.h"
#include "weaponlib/files/WholeFile.h"
#include "weaponlib/motion/LxvTrack.h"
#include "weaponlib/sound/WaveFile.h"

// Every allocation of this test binary carries its size in front of it, so that the live bytes can
// be counted while a measurement runs.
namespace {

struct AllocationCount {
    bool counting = false;
    std::int64_t live = 0;
    std::int64_t peak = 0;
};

AllocationCount g_allocations;
constexpr std::size_t kSizeHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kSizeHeader));
    if (block == nullptr) throw std::bad_alloc();
    std::memcpy(block, &size, sizeof size);
    if (g_allocations.counting) {
        g_allocations.live += static_cast<std::int64_t>(size);
        g_allocations.peak = std::max(g_allocations.peak, g_allocations.live);
    }
    return block + kSizeHeader;
}

void Release(void* pointer) {
    if (pointer == nullptr) return;
    auto* block = static_cast<unsigned char*>(pointer) - kSizeHeader;
    std::size_t size;
    std::memcpy(&size, block, sizeof size);
    if (g_allocations.counting) g_allocations.live -= static_cast<std::int64_t>(size);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Release(pointer); }

namespace {

// The peak of bytes allocated on top of what was live when the measurement began.
template <class Load>
std::int64_t PeakBytesWhile(Load&& load) {
    g_allocations = AllocationCount{true, 0, 0};
    load();
    g_allocations.counting = false;
    return g_allocations.peak;
}

// The file on "disk": handed out block by block as a file handle would.
struct DiskFile {
    const std::vector<std::uint8_t>* bytes;
    std::size_t offset = 0;
};

bool ReadFromDisk(void* source, std::uint8_t* out, std::size_t count) {
    auto& disk = *static_cast<DiskFile*>(source);
    if (count > disk.bytes->size() - disk.offset) return false;
    std::memcpy(out, disk.bytes->data() + disk.offset, count);
    disk.offset += count;
    return true;
}

// What a load may hold besides the file: a reading block and one frame of vertices.
constexpr std::int64_t kSmallConstant = 1024 * 1024;

}  // namespace

TEST(LoadPeakMemory, VertexClipIsHeldOnceWhileReadAndParsed) {
    const std::vector<std::uint8_t> disk = fixtures::LxvFileOfAbout(32u * 1024u * 1024u + 600000u, 20000);
    ASSERT_GE(disk.size(), 32u * 1024u * 1024u);
    weaponlib::LxvTrack track;
    bool loaded = false;
    const std::int64_t peak = PeakBytesWhile([&] {
        DiskFile file{&disk};
        std::vector<std::uint8_t> bytes;
        loaded = weaponlib::ReadWholeFile(disk.size(), ReadFromDisk, &file, bytes) &&
                 weaponlib::ParseLxv(track, std::move(bytes));
    });
    ASSERT_TRUE(loaded);
    EXPECT_EQ(track.vertices.size(), static_cast<std::size_t>(track.frameCount) * 20000u);
    EXPECT_LE(peak, static_cast<std::int64_t>(disk.size()) + kSmallConstant);
}

TEST(LoadPeakMemory, SoundIsHeldOnceWhileReadAndParsed) {
    const std::vector<std::uint8_t> disk = fixtures::LargestWaveFile(weaponlib::kWeaponModuleWaveRules);
    ASSERT_EQ(disk.size(), 16u * 1024u * 1024u);
    weaponlib::WaveFormat format;
    std::vector<std::uint8_t> samples;
    bool loaded = false;
    const std::int64_t peak = PeakBytesWhile([&] {
        DiskFile file{&disk};
        std::vector<std::uint8_t> bytes;
        loaded = weaponlib::ReadWholeFile(disk.size(), ReadFromDisk, &file, bytes) &&
                 weaponlib::TakeWaveFile(std::move(bytes), weaponlib::kWeaponModuleWaveRules, format, samples) ==
                     weaponlib::WaveRefusal::None;
    });
    ASSERT_TRUE(loaded);
    EXPECT_EQ(samples.size(), disk.size() - 44);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), disk.begin() + 44));
    EXPECT_LE(peak, static_cast<std::int64_t>(disk.size()) + kSmallConstant);
}

TEST(ReadWholeFile, RefusesAShortSourceAndLeavesTheOutputAlone) {
    const std::vector<std::uint8_t> disk(100000, 7);
    DiskFile file{&disk};
    std::vector<std::uint8_t> bytes{1, 2, 3};
    EXPECT_FALSE(weaponlib::ReadWholeFile(disk.size() + 1, ReadFromDisk, &file, bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    file.offset = 0;
    ASSERT_TRUE(weaponlib::ReadWholeFile(disk.size(), ReadFromDisk, &file, bytes));
    EXPECT_EQ(bytes, disk);
}
