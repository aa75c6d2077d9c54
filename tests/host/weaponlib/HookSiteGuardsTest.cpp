/*
 * Checks the lexical path normaliser, the test of whether an entity may receive a force, and the
 * storage for the settings name and base folder. The path cases are plain strings compared with
 * expected results, so no file has to exist. The entity cases work on a raw byte buffer that is
 * valid when built; each case spoils or stretches one field, which ties the answer to that field.
 * The base folder is shared state, so its test puts the old value back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "weaponlib/guards/HookSiteGuards.h"

using weaponlib::IsForceTargetValid;
using weaponlib::NormalizePathLexically;

TEST(NormalizePathLexically, ResolvesElementsWithoutClimbingAboveTheRoot) {
    struct Case {
        const wchar_t* path;
        const wchar_t* normalized;
    };
    // A rooted path drops any ".." that has nothing left to remove: in "C:\a\..\.." the first
    // takes away "a", the second is dropped and "C:\" remains. Without a root the surplus is kept,
    // so "C:a\..\..\b" becomes "C:..\b". For network paths the server and share belong to the root
    // and are not removed.
    const Case cases[] = {
        {L"", L""},
        {L"C:\\Games\\GTA\\Lumvex.asi", L"C:\\Games\\GTA\\Lumvex.asi"},
        {L"C:/Games/GTA/Lumvex.asi", L"C:\\Games\\GTA\\Lumvex.asi"},
        {L"C:\\Games\\\\GTA//\\scripts\\", L"C:\\Games\\GTA\\scripts"},
        {L"C:\\Games\\.\\GTA\\scripts\\..\\Lumvex.asi", L"C:\\Games\\GTA\\Lumvex.asi"},
        {L"c:\\GAMES\\gta", L"c:\\GAMES\\gta"},
        {L"C:\\..\\..\\Windows", L"C:\\Windows"},
        {L"C:\\a\\..\\..", L"C:\\"},
        {L"C:\\", L"C:\\"},
        {L"C:/", L"C:\\"},
        {L"C:", L"C:"},
        {L"C:a\\..\\..\\b", L"C:..\\b"},
        {L"C:.\\a", L"C:a"},
        {L"\\Games\\..\\..\\GTA", L"\\GTA"},
        {L"/", L"\\"},
        {L"\\\\server\\share\\GTA\\Lumvex.asi", L"\\\\server\\share\\GTA\\Lumvex.asi"},
        {L"//server/share//GTA/./Lumvex.asi", L"\\\\server\\share\\GTA\\Lumvex.asi"},
        {L"\\\\server\\share\\..\\..\\GTA", L"\\\\server\\share\\GTA"},
        {L"\\\\server\\share\\", L"\\\\server\\share"},
        {L"\\\\?\\C:\\Games\\..\\..\\GTA", L"\\\\?\\C:\\GTA"},
        {L"\\\\?\\UNC\\server\\share\\..\\GTA", L"\\\\?\\UNC\\server\\share\\GTA"},
        {L"\\\\.\\unc\\server\\share\\a\\..\\..", L"\\\\.\\unc\\server\\share"},
        {L"a\\b\\..\\..\\..\\c", L"..\\c"},
        {L"..\\..\\a", L"..\\..\\a"},
        {L"a\\..", L"."},
        {L"./", L"."},
        {L"a\\...\\b", L"a\\...\\b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalizePathLexically(c.path), std::wstring(c.normalized))
            << "input: " << std::string(c.path, c.path + std::wcslen(c.path));
    }
}

namespace {

// A buffer laid out like the game's physical entity, holding a valid force target.
struct PhysicalBuffer {
    // Zero filling leaves the flag bytes clear and the attachment word at 0xFC null. That word
    // ends exactly at 0x100, the size of the buffer, and the alignment lets 32-bit fields be read
    // in place.
    alignas(4) unsigned char bytes[0x100] = {};

    PhysicalBuffer() {
        bytes[0x1C] = 0x01;  // uses collision
        SetFloat(0x8C, 1500.0f);
        SetFloat(0x44, 0.25f);
        SetFloat(0x48, -1.0f);
        SetFloat(0x4C, 0.0f);
    }
    // Copying the bytes avoids writing a float through a pointer into a char array, which the
    // aliasing rules forbid.
    void SetFloat(std::size_t offset, float value) { std::memcpy(bytes + offset, &value, sizeof(value)); }
    void SetWord(std::size_t offset, std::uint32_t value) { std::memcpy(bytes + offset, &value, sizeof(value)); }
};

}  // namespace

TEST(IsForceTargetValid, RefusesNullAndAcceptsAPlainEntity) {
    EXPECT_FALSE(IsForceTargetValid(nullptr));
    PhysicalBuffer entity;
    EXPECT_TRUE(IsForceTargetValid(entity.bytes));
    // Bits other than the refused ones do not matter.
    entity.bytes[0x1C] = 0xFF;
    // The complement is computed as an int, so the cast keeps just its low byte: ~0x08 becomes
    // 0xF7, with every bit set but the refused one.
    entity.bytes[0x1D] = static_cast<unsigned char>(~0x08);
    entity.bytes[0x40] = static_cast<unsigned char>(~0x60);
    entity.bytes[0x41] = static_cast<unsigned char>(~0x20);
    EXPECT_TRUE(IsForceTargetValid(entity.bytes));
}

TEST(IsForceTargetValid, EachRefusingFieldOnItsOwn) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so infinity and NaN are
        // handed in as arguments.
        void (*change)(PhysicalBuffer&, float, float);
        bool valid;
    };
    // The mass range leaves out 0 and includes 30000. Floats near 30000 are about 0.002 apart, so
    // 30000.004f is a distinct value just above the limit. Speeds need only be finite: 3e38 is
    // still below the largest float, about 3.4e38.
    const Case cases[] = {
        {"flagged for removal", [](PhysicalBuffer& e, float, float) { e.bytes[0x1D] = 0x08; }, false},
        {"collision off", [](PhysicalBuffer& e, float, float) { e.bytes[0x1C] = 0xFE; }, false},
        {"attached to another entity", [](PhysicalBuffer& e, float, float) { e.SetWord(0xFC, 0x01234560); }, false},
        {"physical flag 0x20", [](PhysicalBuffer& e, float, float) { e.bytes[0x40] = 0x20; }, false},
        {"physical flag 0x40", [](PhysicalBuffer& e, float, float) { e.bytes[0x40] = 0x40; }, false},
        {"second physical flag 0x20", [](PhysicalBuffer& e, float, float) { e.bytes[0x41] = 0x20; }, false},
        {"mass 0", [](PhysicalBuffer& e, float, float) { e.SetFloat(0x8C, 0.0f); }, false},
        {"negative mass", [](PhysicalBuffer& e, float, float) { e.SetFloat(0x8C, -10.0f); }, false},
        {"mass 30000", [](PhysicalBuffer& e, float, float) { e.SetFloat(0x8C, 30000.0f); }, true},
        {"mass above 30000", [](PhysicalBuffer& e, float, float) { e.SetFloat(0x8C, 30000.004f); }, false},
        {"smallest positive mass", [](PhysicalBuffer& e, float, float) { e.SetFloat(0x8C, 1e-30f); }, true},
        {"infinite mass", [](PhysicalBuffer& e, float i, float) { e.SetFloat(0x8C, i); }, false},
        {"NaN mass", [](PhysicalBuffer& e, float, float n) { e.SetFloat(0x8C, n); }, false},
        {"NaN speed x", [](PhysicalBuffer& e, float, float n) { e.SetFloat(0x44, n); }, false},
        {"infinite speed y", [](PhysicalBuffer& e, float i, float) { e.SetFloat(0x48, -i); }, false},
        {"NaN speed z", [](PhysicalBuffer& e, float, float n) { e.SetFloat(0x4C, n); }, false},
        {"large finite speed", [](PhysicalBuffer& e, float, float) { e.SetFloat(0x4C, 3e38f); }, true},
    };
    for (const Case& c : cases) {
        PhysicalBuffer entity;
        c.change(entity, inf, nan);
        EXPECT_EQ(IsForceTargetValid(entity.bytes), c.valid) << c.name;
    }
}

TEST(HookSiteGuards, SettingsFileNameAndBaseFolderStorage) {
    EXPECT_EQ(std::wstring(weaponlib::SettingsFileName()), L"settings.ini");
    // This must be a reference: assigning to a copy would leave the stored folder unchanged and
    // the second call would not see the new value.
    std::wstring& folder = weaponlib::GuardBaseFolder();
    const std::wstring saved = folder;
    folder = L"C:\\Games\\GTA";
    EXPECT_EQ(weaponlib::GuardBaseFolder(), L"C:\\Games\\GTA");
    folder = saved;
}
