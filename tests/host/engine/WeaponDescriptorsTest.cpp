/*
 * Pins the weapon table to written-out values, so a changed number fails here before it alters the
 * game. One helper looks a row up by id and compares it field by field; the other tests cover the
 * lookup, the order of the table and the functions that group weapons by id.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ombrix/engine/runtime/WeaponDescriptors.h"

using ombrix::FindWeaponDescriptor;
using ombrix::kWeaponDescriptors;
using ombrix::WeaponDescriptor;

namespace {

void ExpectRow(const WeaponDescriptor& expected) {
    const WeaponDescriptor* row = FindWeaponDescriptor(expected.id);
    // A fatal check leaves this helper but not the calling test, so a missing row is reported and
    // the rows after it are still compared.
    ASSERT_NE(nullptr, row);
    SCOPED_TRACE(expected.displayName);
    EXPECT_EQ(expected.id, row->id);
    // Compares the characters; the two pointers come from different literals.
    EXPECT_EQ(std::wstring(expected.assetFolder), row->assetFolder);
    EXPECT_STREQ(expected.displayName, row->displayName);
    EXPECT_EQ(expected.hostWeaponType, row->hostWeaponType);
    EXPECT_EQ(expected.hostSlot, row->hostSlot);
    EXPECT_EQ(expected.modelId, row->modelId);
    EXPECT_EQ(expected.magazineSize, row->magazineSize);
    EXPECT_EQ(expected.startReserve, row->startReserve);
    EXPECT_EQ(expected.fireIntervalMs, row->fireIntervalMs);
    EXPECT_EQ(expected.reloadMs, row->reloadMs);
    EXPECT_EQ(expected.emptyReloadMs, row->emptyReloadMs);
    EXPECT_EQ(expected.defaultInfiniteReserve, row->defaultInfiniteReserve);
    EXPECT_EQ(expected.defaultInfiniteMagazine, row->defaultInfiniteMagazine);
    EXPECT_STREQ(expected.animBlock, row->animBlock);
    EXPECT_STREQ(expected.animName, row->animName);
    EXPECT_EQ(expected.animDurationMs, row->animDurationMs);
    EXPECT_FLOAT_EQ(expected.muzzleX, row->muzzleX);
    EXPECT_FLOAT_EQ(expected.muzzleY, row->muzzleY);
    EXPECT_FLOAT_EQ(expected.muzzleZ, row->muzzleZ);
}

}  // namespace

TEST(WeaponDescriptors, RowsMatchTheWeaponsFieldByField) {
    // The values are matched to the fields by position, so a field added in the middle of the
    // struct shifts everything behind it. The 3500 ms animation is longer than both the 3000 ms
    // reload and the 2000 ms empty one, which is why cue times are scaled.
    ExpectRow({2, L"mark2", "LUMVEX MARK II", 23, 2, 347, 21, 162, 120, 3000, 2000, 1, 0, "wmark2", "wmark2_reload",
               3500, 0.543541f, 0.027504f, 0.121893f});
    ExpectRow({3, L"scorvane", "SCORVANE", 27, 3, 351, 1, 60, 192, 2550, 2550, 1, 0, "wscorvane", "wscorvane_reload",
               2550, 0.65f, 0.02f, 0.12f});
    // The bomb has no reload times; its 2900 ms fire interval is as long as its throw animation.
    ExpectRow({4, L"zimble", "ZIMBLE BOMB", 23, 2, 347, 3, 0, 2900, 0, 0, 1, 0, "wzimble", "wzimble_throw", 2900, 0.12f,
               0.02f, 0.08f});
    ExpectRow({8, L"vardel_wind", "VARDEL OF WIND", 31, 5, 356, 3, 40, 1000, 3000, 2000, 1, 0, "wvwind",
               "wvwind_reload", 2500, 0.0f, 0.0f, 0.0f});
    ExpectRow({9, L"quelloth", "QUELLOTH SERVANT", 31, 5, 356, 1, 9, 540, 2800, 2800, 1, 0, "wquelloth",
               "wquelloth_reload", 3067, 0.0f, 0.0f, 0.0f});
}

// Ids start at 2, so row i holds id i + 2. The lookup hands out the address of the table's own
// row, not a copy.
TEST(WeaponDescriptors, TableIsOrderedByIdAndOnlyIndicesTwoToNineHaveRows) {
    for (std::uint32_t i = 0; i < ombrix::kEngineWeaponCount; ++i) {
        EXPECT_EQ(i + 2, kWeaponDescriptors[i].id);
        EXPECT_EQ(&kWeaponDescriptors[i], FindWeaponDescriptor(i + 2));
        EXPECT_EQ(i, ombrix::EngineRowOf(i + 2));
    }
    // Subtracting 2 from 0 or 1 wraps to a huge unsigned index, so small ids need the bounds check
    // as much as large ones.
    EXPECT_EQ(nullptr, FindWeaponDescriptor(0));
    EXPECT_EQ(nullptr, FindWeaponDescriptor(1));
    EXPECT_EQ(nullptr, FindWeaponDescriptor(10));
    EXPECT_EQ(nullptr, FindWeaponDescriptor(0xFFFFFFFFu));
}

TEST(WeaponDescriptors, FamiliesFollowTheIds) {
    EXPECT_FALSE(ombrix::IsVardel(4));
    EXPECT_TRUE(ombrix::IsVardel(5));
    EXPECT_TRUE(ombrix::IsVardel(8));
    // 9 lies just outside the vardels, 5 to 8, yet shares their custom poses.
    EXPECT_FALSE(ombrix::IsVardel(9));
    EXPECT_TRUE(ombrix::HasCustomPoses(9));
    EXPECT_FALSE(ombrix::HasCustomPoses(3));
    EXPECT_TRUE(ombrix::AimsAlongCameraRay(2));
    EXPECT_FALSE(ombrix::AimsAlongCameraRay(3));
    EXPECT_FALSE(ombrix::AimsAlongCameraRay(4));
}
