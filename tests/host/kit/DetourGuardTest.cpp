/*
 * Checks that GuardedDetour runs the original function once whatever the detour body does, and
 * returns a usable result when something throws. The body receives a callOriginal handle; the
 * tests count runs on both sides and compare the returned value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "kit/hooks/DetourGuard.h"

namespace {

// An original that counts its runs and answers 42.
struct CountingOriginal {
    int runs = 0;
    std::uint32_t operator()() {
        ++runs;
        return 42;
    }
};

enum class EnginePart { PassesThrough, ReplacesTheResult, ThrowsBefore, ThrowsAfter };

// ThrowsBefore leaves the original uncalled, so the guard has to call it itself to get 42.
// ThrowsAfter has already called it, so the guard must return the remembered 42 without a second
// run.
TEST(DetourGuard, OriginalRunsOnceAndItsResultSurvivesAThrowAfterIt) {
    struct Case {
        EnginePart part;
        std::uint32_t expected;
    } cases[] = {{EnginePart::PassesThrough, 42},
                 {EnginePart::ReplacesTheResult, 7},
                 {EnginePart::ThrowsBefore, 42},
                 {EnginePart::ThrowsAfter, 42}};
    for (const Case& c : cases) {
        CountingOriginal original;
        int partRuns = 0;
        const std::uint32_t result = kit::GuardedDetour(
            [&](auto& callOriginal) -> std::uint32_t {
                ++partRuns;
                if (c.part == EnginePart::ThrowsBefore) throw std::runtime_error("before");
                const std::uint32_t r = callOriginal();
                if (c.part == EnginePart::ThrowsAfter) throw std::runtime_error("after");
                return c.part == EnginePart::ReplacesTheResult ? 7 : r;
            },
            [&] { return original(); });
        EXPECT_EQ(result, c.expected) << static_cast<int>(c.part);
        EXPECT_EQ(original.runs, 1) << static_cast<int>(c.part);
        EXPECT_EQ(partRuns, 1) << static_cast<int>(c.part);
    }
}

// The count rises before the throw, so a retry by the guard would show as 2. With no result to
// return, the guard swallows the exception and gives a zero value.
TEST(DetourGuard, AnOriginalThatThrowsIsNotRunAgain) {
    int runs = 0;
    const std::uint8_t result = kit::GuardedDetour([](auto& callOriginal) -> std::uint8_t { return callOriginal(); },
                                                      [&]() -> std::uint8_t {
                                                          ++runs;
                                                          throw std::runtime_error("game");
                                                      });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(runs, 1);
}

}  // namespace
