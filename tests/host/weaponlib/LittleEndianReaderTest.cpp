#include <gtest/gtest.h>

#include <cstring>

#include "weaponlib/files/LittleEndianReader.h"

namespace {

// "ab" and its NUL in a 4-byte field, then "wxyz" whose NUL lies only beyond its own 4 bytes.
constexpr std::uint8_t kFields[] = {'a', 'b', 0, 'c', 'w', 'x', 'y', 'z', 0};

}  // namespace

TEST(LittleEndianReaderText, AFieldIsTakenOnlyWhenItHoldsItsOwnNul) {
    weaponlib::LittleEndianReader in(kFields, sizeof kFields);
    const char* text = nullptr;
    ASSERT_TRUE(in.ReadFixedText(4, text));
    EXPECT_STREQ("ab", text);
    EXPECT_FALSE(in.ReadFixedText(4, text));  // the NUL after it is not the field's
    EXPECT_EQ(5u, in.Remaining());            // nothing taken
    EXPECT_FALSE(in.ReadFixedText(6, text));  // longer than what is left
    EXPECT_FALSE(in.ReadFixedText(0, text));  // no room for a NUL
    ASSERT_TRUE(in.ReadFixedText(5, text));
    EXPECT_STREQ("wxyz", text);
    EXPECT_EQ(0u, in.Remaining());
}

TEST(LittleEndianReaderText, AnExpectedFieldMustHoldExactlyThatText) {
    weaponlib::LittleEndianReader in(kFields, sizeof kFields);
    EXPECT_FALSE(in.ExpectFixedText(4, "a"));  // a prefix of the text is not the text
    EXPECT_FALSE(in.ExpectFixedText(4, "abc"));
    EXPECT_FALSE(in.ExpectFixedText(4, nullptr));
    EXPECT_EQ(sizeof kFields, in.Remaining());  // nothing taken by a refusal
    EXPECT_TRUE(in.ExpectFixedText(4, "ab"));
    EXPECT_FALSE(in.ExpectFixedText(4, "wxyz"));  // unterminated within the field
    EXPECT_TRUE(in.ExpectFixedText(5, "wxyz"));
}
