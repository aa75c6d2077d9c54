#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>

#include "kit/version/GameVersion.h"

using kit::DetectGameVersion;

namespace {

// A main image of words; any address not listed reads as zero unless it is unreadable.
struct FakeImage {
    std::map<std::uint32_t, std::uint32_t> words;
    std::set<std::uint32_t> unreadable;
    bool everythingUnreadable = false;

    static bool Read(std::uint32_t address, std::uint32_t* word, void* context) {
        const auto* image = static_cast<const FakeImage*>(context);
        if (image->everythingUnreadable || image->unreadable.count(address) != 0) {
            *word = 0x53EC8B55;  // what an unchecked read might have left behind: must not count
            return false;
        }
        const auto it = image->words.find(address);
        *word = it == image->words.end() ? 0 : it->second;
        return true;
    }

    std::uint32_t Detect() { return DetectGameVersion(&FakeImage::Read, this); }
};

struct SignatureRow {
    std::uint32_t address;
    std::uint32_t word;
    std::uint32_t code;
};

constexpr SignatureRow kRows[] = {
    {0x401000, 0x53EC8B55, 1001}, {0x401000, 0x16197BE9, 1002}, {0x8245BC, 0x94BF, 1011},
    {0x8252FC, 0x94BF, 1101},     {0x82533C, 0x94BF, 1111},     {0x858D51, 0x3539F633, 3200},
    {0x858C61, 0x3539F633, 3210},
};

}  // namespace

TEST(DetectGameVersion, EachSignatureAloneGivesItsCode) {
    for (const SignatureRow& row : kRows) {
        FakeImage image;
        image.words[row.address] = row.word;
        EXPECT_EQ(image.Detect(), row.code) << std::hex << row.address << " " << row.word;
        EXPECT_EQ(kit::IsSupportedGameVersion(image.Detect()), row.code == 1001 || row.code == 1002);
    }
}

TEST(DetectGameVersion, NothingMatchingGivesZero) {
    FakeImage zero;
    EXPECT_EQ(zero.Detect(), 0u);

    FakeImage unreadable;
    unreadable.everythingUnreadable = true;
    EXPECT_EQ(unreadable.Detect(), 0u);

    // The 0x94BF test is for the whole word, not its low half.
    FakeImage widened;
    widened.words[0x8245BC] = 0x000194BF;
    widened.words[0x8252FC] = 0x94BF0000;
    EXPECT_EQ(widened.Detect(), 0u);

    // Signatures at each other's addresses mean nothing.
    FakeImage swapped;
    swapped.words[0x401000] = 0x94BF;
    swapped.words[0x858D51] = 0x53EC8B55;
    swapped.words[0x8245BC] = 0x3539F633;
    EXPECT_EQ(swapped.Detect(), 0u);

    EXPECT_EQ(DetectGameVersion(nullptr, nullptr), 0u);
}

TEST(DetectGameVersion, OtherExecutablesNeverReadAsOneZeroUs) {
    // Another executable whose 0x401000 is unmapped, or that carries one of the other signatures
    // beside whatever code it has at 0x401000, is never taken for 1.0 US.
    for (const SignatureRow& row : kRows) {
        if (row.code == 1001 || row.code == 1002) continue;
        FakeImage image;
        image.words[row.address] = row.word;
        image.unreadable.insert(0x401000);
        EXPECT_EQ(image.Detect(), row.code) << row.code;

        FakeImage withCode;
        withCode.words[row.address] = row.word;
        withCode.words[0x401000] = 0x83EC8B55;  // a different function prologue
        EXPECT_EQ(withCode.Detect(), row.code) << row.code;
    }
}

TEST(DetectGameVersion, FirstMatchInTableOrderWins) {
    FakeImage all;
    for (const SignatureRow& row : kRows) {
        if (all.words.count(row.address) == 0) all.words[row.address] = row.word;
    }
    EXPECT_EQ(all.Detect(), 1001u);
    all.words.erase(0x401000);
    EXPECT_EQ(all.Detect(), 1011u);
    all.unreadable.insert(0x8245BC);
    EXPECT_EQ(all.Detect(), 1101u);
    all.words.erase(0x8252FC);
    all.words.erase(0x82533C);
    EXPECT_EQ(all.Detect(), 3200u);
    all.words.erase(0x858D51);
    EXPECT_EQ(all.Detect(), 3210u);
}
