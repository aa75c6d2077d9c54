#include <gtest/gtest.h>
#include <windows.h>

// The test programs run as 32-bit Windows code with the game's image range left free for them.
TEST(Toolchain, RunsAs32BitWithGameRangeFree) {
    EXPECT_EQ(sizeof(void*), 4u);
    void* game = VirtualAlloc(reinterpret_cast<void*>(0x00400000), 0x00C00000, MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(game), 0x00400000u);
    VirtualFree(game, 0, MEM_RELEASE);
}
