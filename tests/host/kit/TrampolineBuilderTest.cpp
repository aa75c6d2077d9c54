/*
 * Checks the code that moves the first instructions of a 32-bit x86 function, the window, into a
 * trampoline so that a jump can be written over them. The window is made of whole instructions and
 * covers at least the 5 bytes of that jump; the trampoline holds the moved copies followed by a
 * jump back to the rest of the function. Relative branches must be recomputed, and some grow, so
 * the builder also records which window offset went to which trampoline offset. The tests work on
 * byte arrays and made-up addresses and run none of the code.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/hooks/TrampolineBuilder.h"

using kit::BuildTrampoline;
using kit::TrampolineCode;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::uint32_t kTarget = 0x00644320;
constexpr std::uint32_t kTrampoline = 0x02000000;

// A failed build is recorded with its error text but does not stop the test, because a function
// that returns a value cannot use ASSERT_TRUE. Callers should therefore check the sizes before
// they index into the code.
TrampolineCode Build(const Bytes& bytes, std::uint32_t target = kTarget, std::uint32_t trampoline = kTrampoline) {
    TrampolineCode out;
    std::string error;
    EXPECT_TRUE(BuildTrampoline(bytes.data(), bytes.size(), target, trampoline, &out, &error)) << error;
    return out;
}

std::uint32_t ReadU32(const Bytes& code, std::size_t at) {
    // The top byte is cast before the shift because a byte is promoted to a signed int, whose sign
    // bit a shift by 24 could reach.
    return code[at] | (code[at + 1] << 8) | (code[at + 2] << 16) | (static_cast<std::uint32_t>(code[at + 3]) << 24);
}

// Where the rel32 branch of length `length` at code offset `at` goes when the code lies at base.
std::uint32_t Rel32Destination(const Bytes& code, std::size_t at, std::size_t length, std::uint32_t base) {
    // A rel32 is the last four bytes of its instruction and counts from the instruction's end,
    // modulo 2^32. For example E8 10 20 00 00 at 0x00644320 goes to 0x00644325 + 0x2010 =
    // 0x00646335.
    return base + static_cast<std::uint32_t>(at + length) + ReadU32(code, at + length - 4);
}

using OffsetPairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

OffsetPairs Offsets(const TrampolineCode& t) {
    OffsetPairs out;
    for (const auto& o : t.offsets) out.emplace_back(o.window, o.trampoline);
    return out;
}

}  // namespace

// push ecx; popfd; Jcc +6 (leaves the window); mov eax, 0; ...: each of the 16 conditions is
// widened to 0F 8x rel32 that still reaches target+10.
TEST(TrampolineBuilder, WidensEveryShortJccThatLeavesTheWindow) {
    for (std::uint8_t condition = 0; condition < 16; ++condition) {
        SCOPED_TRACE(condition);
        const Bytes bytes{0x51, 0x9D, static_cast<std::uint8_t>(0x70 | condition), 0x06, 0xB8, 0, 0, 0, 0, 0xC3};
        const TrampolineCode t = Build(bytes);
        // The first three instructions take 4 bytes, one too few for a jump, so the 5-byte mov
        // joins them and the window is 9.
        ASSERT_EQ(t.windowLength, 9u);
        ASSERT_EQ(t.code.size(), 2u + 6u + 5u + 5u);
        EXPECT_EQ(t.code[0], 0x51);
        EXPECT_EQ(t.code[1], 0x9D);
        EXPECT_EQ(t.code[2], 0x0F);
        EXPECT_EQ(t.code[3], 0x80 | condition);
        // The short form ends at offset 4 and adds 6, hence target + 10.
        EXPECT_EQ(Rel32Destination(t.code, 2, 6, kTrampoline), kTarget + 10);
        EXPECT_EQ(Bytes(t.code.begin() + 8, t.code.begin() + 13), Bytes({0xB8, 0, 0, 0, 0}));
        EXPECT_EQ(t.code[13], 0xE9);
        EXPECT_EQ(Rel32Destination(t.code, 13, 5, kTrampoline), kTarget + 9);
        // The jump grows from 2 to 6 bytes, so the mov moves from 4 to 8. The last pair maps the
        // window's end to the jump back.
        EXPECT_EQ(Offsets(t), (OffsetPairs{{0, 0}, {1, 1}, {2, 2}, {4, 8}, {9, 13}}));
    }
}

// E8, E9 and 0F 8x keep their absolute destinations from a trampoline above, below, or across the
// 4 GiB wrap of the target.
TEST(TrampolineBuilder, RelocatesRel32BranchesFromAnyTrampolineAddress) {
    struct Case {
        Bytes bytes;
        std::size_t length;
    };
    const Case cases[] = {
        {{0xE8, 0x10, 0x20, 0x00, 0x00}, 5},                // call +0x2010
        {{0xE9, 0xF0, 0xFF, 0xFF, 0xFF}, 5},                // jmp -0x10
        {{0x0F, 0x85, 0x00, 0x01, 0x00, 0x00}, 6},          // jne +0x100
        {{0x0F, 0x8C, 0x00, 0x00, 0x00, 0x80}, 6},          // jl far away (wraps)
    };
    const std::pair<std::uint32_t, std::uint32_t> places[] = {
        {0x00644320, 0x02000000}, {0x00644320, 0x00010000}, {0x7FFF0000, 0x00020000}, {0x00001000, 0xFFFE0000}};
    for (const Case& c : cases) {
        for (const auto& [target, trampoline] : places) {
            SCOPED_TRACE(testing::Message() << std::hex << target << " -> " << trampoline << " opcode "
                                            << int(c.bytes[1]));
            // The destination is computed from the bytes at their first address and must come out
            // the same from the copy, even where the displacement wraps, as from 0x00001000 to
            // 0xFFFE0000.
            const std::uint32_t original = Rel32Destination(c.bytes, 0, c.length, target);
            const TrampolineCode t = Build(c.bytes, target, trampoline);
            ASSERT_EQ(t.windowLength, c.length);
            EXPECT_EQ(t.code[0], c.bytes[0]);
            // In the 6-byte form the second byte holds the condition and must survive; in the
            // 5-byte form it is already displacement and changes.
            if (c.length == 6) {
                EXPECT_EQ(t.code[1], c.bytes[1]);
            }
            EXPECT_EQ(Rel32Destination(t.code, 0, c.length, trampoline), original);
            EXPECT_EQ(Rel32Destination(t.code, c.length, 5, trampoline), target + c.length);
        }
    }
}

// The engine's target starts push esi; mov esi, ecx; call rel32: the call is part of the window.
TEST(TrampolineBuilder, MovesAWindowEndingInACall) {
    const Bytes bytes{0x56, 0x8B, 0xF1, 0xE8, 0x38, 0x12, 0x00, 0x00, 0x03, 0x06, 0x5E, 0xC3};
    // The call starts at offset 3 and ends at 8, so it reaches 0x00644328 + 0x1238 = 0x00645560.
    const std::uint32_t callee = kTarget + 8 + 0x1238;
    const TrampolineCode t = Build(bytes);
    ASSERT_EQ(t.windowLength, 8u);
    ASSERT_EQ(t.code.size(), 13u);
    EXPECT_EQ(Bytes(t.code.begin(), t.code.begin() + 4), Bytes({0x56, 0x8B, 0xF1, 0xE8}));
    EXPECT_EQ(Rel32Destination(t.code, 3, 5, kTrampoline), callee);
    EXPECT_EQ(Rel32Destination(t.code, 8, 5, kTrampoline), kTarget + 8);
    EXPECT_EQ(Offsets(t), (OffsetPairs{{0, 0}, {1, 1}, {3, 3}, {8, 8}}));
}

// A target that already holds another module's jump is hooked on top of it.
TEST(TrampolineBuilder, MovesAnotherHooksJump) {
    const Bytes bytes{0xE9, 0xDB, 0xBC, 0x9A, 0x0F, 0x90, 0x90, 0xCC};
    const TrampolineCode t = Build(bytes);
    ASSERT_EQ(t.windowLength, 5u);
    EXPECT_EQ(t.code[0], 0xE9);
    // Both sides come to 0x0FFF0000: 0x00644325 + 0x0F9ABCDB.
    EXPECT_EQ(Rel32Destination(t.code, 0, 5, kTrampoline), Rel32Destination(bytes, 0, 5, kTarget));
}

// Branches whose destination lies in the window go to the moved copy (a short jump over a byte,
// a loop back to the start, LOOP kept short); a short jump leaving the window is widened to E9.
TEST(TrampolineBuilder, KeepsBranchesInsideTheWindowOnTheCopies) {
    {
        SCOPED_TRACE("jmp +1 over an int3 inside the window");
        const Bytes bytes{0xEB, 0x01, 0xCC, 0x31, 0xC0, 0x40, 0xC3};
        const TrampolineCode t = Build(bytes);
        ASSERT_EQ(t.windowLength, 5u);
        ASSERT_EQ(t.code.size(), 5u + 1u + 2u + 5u);
        EXPECT_EQ(t.code[0], 0xE9);
        // The jump skips to window offset 3, the xor. Its copy is 5 bytes long and not 2, so the
        // int3 moves to 5 and the xor to 6.
        EXPECT_EQ(Rel32Destination(t.code, 0, 5, kTrampoline), kTrampoline + 6);
        EXPECT_EQ(Bytes(t.code.begin() + 5, t.code.begin() + 8), Bytes({0xCC, 0x31, 0xC0}));
        EXPECT_EQ(Rel32Destination(t.code, 8, 5, kTrampoline), kTarget + 5);
    }
    {
        SCOPED_TRACE("jz back to the start");
        const Bytes bytes{0x8B, 0x01, 0x85, 0xC0, 0x74, 0xFA, 0x40, 0xC3};
        const TrampolineCode t = Build(bytes);
        ASSERT_EQ(t.windowLength, 6u);
        EXPECT_EQ(t.code[4], 0x0F);
        EXPECT_EQ(t.code[5], 0x84);
        // The displacement 0xFA is -6 and counts from offset 6, which gives the window's first
        // byte and so the trampoline's first byte.
        EXPECT_EQ(Rel32Destination(t.code, 4, 6, kTrampoline), kTrampoline);
        EXPECT_EQ(Rel32Destination(t.code, 10, 5, kTrampoline), kTarget + 6);
    }
    {
        SCOPED_TRACE("jmp short leaving the window as its last instruction");
        const Bytes bytes{0x31, 0xC0, 0x40, 0xEB, 0x03, 0xCC, 0xCC, 0xCC, 0x40, 0xC3};
        const TrampolineCode t = Build(bytes);
        ASSERT_EQ(t.windowLength, 5u);
        EXPECT_EQ(t.code[3], 0xE9);
        EXPECT_EQ(Rel32Destination(t.code, 3, 5, kTrampoline), kTarget + 8);
    }
    {
        SCOPED_TRACE("loop back inside the window stays short");
        const Bytes bytes{0x31, 0xC0, 0x40, 0xE2, 0xFD, 0xC3};
        const TrampolineCode t = Build(bytes);
        ASSERT_EQ(t.windowLength, 5u);
        // LOOP has no rel32 form, so it can be kept only when its target moves along with it. Here
        // 0xFD is -3 from offset 5, the inc at 2, and nothing before it has grown.
        EXPECT_EQ(Bytes(t.code.begin(), t.code.begin() + 5), Bytes({0x31, 0xC0, 0x40, 0xE2, 0xFD}));
    }
    {
        SCOPED_TRACE("jne over a ret that the window continues after");
        const Bytes bytes{0x75, 0x01, 0xC3, 0x31, 0xC0, 0x40, 0xC3};
        const TrampolineCode t = Build(bytes);
        ASSERT_EQ(t.windowLength, 5u);
        // A ret would normally end the window, but the jne reaches offset 3 behind it. In the copy
        // the jne takes 6 bytes and the ret 1, so the destination is 7.
        EXPECT_EQ(Rel32Destination(t.code, 0, 6, kTrampoline), kTrampoline + 7);
        EXPECT_EQ(t.code[6], 0xC3);
    }
}

TEST(TrampolineBuilder, RefusesWhatCannotBeMovedAndSaysWhy) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    // Each reason is a fragment the error text must contain. In "into an instruction" the jump
    // ends at 2 and lands on 3, inside the mov that fills offsets 2 to 6. In "cut instruction" the
    // mov at 1 needs 5 bytes and only 3 are left.
    const Case cases[] = {
        {"loop leaving", {0xE2, 0x10, 0x90, 0x90, 0x90, 0x90}, "LOOP at 0x00644320 (target+0) leaves"},
        {"loope leaving", {0x90, 0xE1, 0x10, 0x90, 0x90, 0x90}, "LOOPE at 0x00644321 (target+1) leaves"},
        {"loopne leaving", {0x90, 0x90, 0xE0, 0x10, 0x90, 0x90}, "LOOPNE at 0x00644322 (target+2) leaves"},
        {"jecxz leaving", {0x90, 0x90, 0x90, 0xE3, 0x80, 0x90}, "JECXZ at 0x00644323 (target+3) leaves"},
        {"jcxz leaving", {0x67, 0xE3, 0x10, 0x90, 0x90, 0x90}, "JCXZ at 0x00644320 (target+0) leaves"},
        {"undecodable", {0x90, 0xFF, 0xFF, 0x90, 0x90, 0x90}, "undecodable bytes at 0x00644321 (target+1)"},
        {"cut instruction", {0x90, 0xB8, 0x01, 0x02}, "end inside the instruction at 0x00644321"},
        {"too few bytes", {0x90, 0x90}, "only 2 readable bytes"},
        {"ret first", {0xC3, 0xCC, 0xCC, 0xCC, 0xCC}, "ends with RET at 0x00644320 (target+0)"},
        {"ret imm", {0x90, 0xC2, 0x04, 0x00, 0x90, 0x90}, "ends with RET at 0x00644321"},
        {"int3 padding", {0xCC, 0xCC, 0xCC, 0xCC, 0xCC}, "ends with INT3"},
        {"jmp short away", {0xEB, 0x10, 0x90, 0x90, 0x90, 0x90}, "ends with JMP"},
        {"jmp indirect", {0xFF, 0xE0, 0x90, 0x90, 0x90}, "ends with JMP"},
        {"get-pc call", {0xE8, 0x00, 0x00, 0x00, 0x00, 0x58}, "calls into the moved bytes"},
        {"16-bit jmp", {0x66, 0xE9, 0x10, 0x00, 0x90, 0x90}, "16-bit relative JMP"},
        {"16-bit jcc", {0x66, 0x0F, 0x84, 0x10, 0x00, 0x90}, "16-bit relative JZ"},
        {"into an instruction", {0xEB, 0x01, 0xB8, 0x01, 0x00, 0x00, 0x00}, "lands inside a moved instruction"},
        {"xbegin", {0xC7, 0xF8, 0x10, 0x00, 0x00, 0x00}, "relative XBEGIN at 0x00644320 (target+0) cannot be moved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrampolineCode out;
        // A marker value: a refused build must leave the output as it was, so 77 has to be there
        // afterwards.
        out.windowLength = 77;
        std::string error;
        EXPECT_FALSE(BuildTrampoline(c.bytes.data(), c.bytes.size(), kTarget, kTrampoline, &out, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(out.windowLength, 77u);
        EXPECT_TRUE(out.code.empty());
    }
    std::string error;
    TrampolineCode out;
    EXPECT_FALSE(BuildTrampoline(nullptr, 8, kTarget, kTrampoline, &out, &error));
    EXPECT_FALSE(error.empty());
}

TEST(TrampolineBuilder, SizeDoesNotDependOnTheTrampolineAddress) {
    // The window holds jne, ret and call, 8 bytes in all, and becomes 6 + 1 + 5 plus the 5-byte
    // jump back. Branches take their long form even when a short one would reach, so the result
    // can be measured before the final address is known.
    const Bytes bytes{0x75, 0x01, 0xC3, 0xE8, 0x10, 0x00, 0x00, 0x00};
    EXPECT_EQ(Build(bytes, kTarget, 0).code.size(), Build(bytes, kTarget, 0x7FFE0000).code.size());
    EXPECT_EQ(Offsets(Build(bytes, kTarget, 0)), Offsets(Build(bytes, kTarget, 0x7FFE0000)));
}

// Moving a held thread: only instruction boundaries map, in both directions.
TEST(TrampolineBuilder, MapsInstructionBoundariesBothWays) {
    // The same layout as in the widening test: instructions start at 0, 1, 2 and 4 in the window
    // and at 0, 1, 2 and 8 in the trampoline.
    const TrampolineCode t = Build({0x51, 0x9D, 0x74, 0x06, 0xB8, 0, 0, 0, 0, 0xC3});
    std::uint32_t to = 0;
    EXPECT_TRUE(kit::WindowToTrampolineOffset(t, 4, &to));
    EXPECT_EQ(to, 8u);
    EXPECT_TRUE(kit::WindowToTrampolineOffset(t, 9, &to));
    EXPECT_EQ(to, 13u);
    // Offset 3 is inside the short jump and 5 inside the mov, so neither has a counterpart.
    EXPECT_FALSE(kit::WindowToTrampolineOffset(t, 3, &to));
    EXPECT_FALSE(kit::WindowToTrampolineOffset(t, 5, &to));
    std::uint32_t back = 0;
    EXPECT_TRUE(kit::TrampolineToWindowOffset(t, 8, &back));
    EXPECT_EQ(back, 4u);
    EXPECT_TRUE(kit::TrampolineToWindowOffset(t, 13, &back));
    EXPECT_EQ(back, 9u);
    // Offset 5 is inside the widened jump, which fills 2 to 7 of the trampoline.
    EXPECT_FALSE(kit::TrampolineToWindowOffset(t, 5, &back));
}

TEST(TrampolineBuilder, HookPatchJumpsToTheDetourAndPadsTheWindow) {
    const Bytes patch = kit::BuildHookPatch(kTarget, 0x10001000, 8);
    ASSERT_EQ(patch.size(), 8u);
    EXPECT_EQ(patch[0], 0xE9);
    EXPECT_EQ(Rel32Destination(patch, 0, 5, kTarget), 0x10001000u);
    // The jump takes 5 of the 8 window bytes; the remaining 3 become NOPs so that no part of an
    // old instruction is left.
    EXPECT_EQ(Bytes(patch.begin() + 5, patch.end()), Bytes({0x90, 0x90, 0x90}));
    // With the detour below the target the displacement is negative and wraps, and a 5-byte window
    // needs no padding.
    const Bytes below = kit::BuildHookPatch(0x10001000, kTarget, 5);
    EXPECT_EQ(Rel32Destination(below, 0, 5, 0x10001000), kTarget);
}
