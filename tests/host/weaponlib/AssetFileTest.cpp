/*
 * Checks how a folder, name and extension are joined into one path, and how the outcome and error
 * code of a file lookup are sorted into present, absent or failed.
 */
#include <gtest/gtest.h>

#include "weaponlib/files/AssetFile.h"

using weaponlib::FileProbe;

TEST(AssetFilePath, PutsOneSeparatorBetweenFolderAndName) {
    EXPECT_EQ(weaponlib::AssetFilePath(L"C:\\Game\\Weapon", L"reload", L".lxr"), L"C:\\Game\\Weapon\\reload.lxr");
    EXPECT_EQ(weaponlib::AssetFilePath(L"C:\\Game\\Weapon\\", L"reload", L".dff"), L"C:\\Game\\Weapon\\reload.dff");
    EXPECT_EQ(weaponlib::AssetFilePath(L"assets/", L"fire", L".lxv"), L"assets/fire.lxv");
    // An empty folder gets no separator, since a leading one would turn the relative name into a
    // path from the root.
    EXPECT_EQ(weaponlib::AssetFilePath(L"", L"fire", L".lxv"), L"fire.lxv");
}

TEST(ClassifyFileProbe, OnlyNotFoundMeansAbsent) {
    EXPECT_EQ(weaponlib::ClassifyFileProbe(true, 0), FileProbe::Present);
    EXPECT_EQ(weaponlib::ClassifyFileProbe(false, 2), FileProbe::Absent);   // file not found
    EXPECT_EQ(weaponlib::ClassifyFileProbe(false, 3), FileProbe::Absent);   // path not found
    EXPECT_EQ(weaponlib::ClassifyFileProbe(false, 5), FileProbe::Failed);   // access denied
    EXPECT_EQ(weaponlib::ClassifyFileProbe(false, 21), FileProbe::Failed);  // device not ready
}
