/*
 * Checks the order, duplicate handling, reentrancy and exception handling of HandlerList. Handlers
 * append a word to the shared gCalls log, and the tests compare that log with the expected
 * sequence after Run or RunFirst.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "kit/events/HandlerList.h"

using kit::HandlerList;

namespace {

// Global because plain functions cannot capture anything; the fixture empties it before each test.
std::vector<std::string> gCalls;

void PlainA() { gCalls.push_back("A"); }
void PlainB() { gCalls.push_back("B"); }
void PlainWithObject(void* object) { gCalls.push_back("object " + std::to_string(reinterpret_cast<std::uintptr_t>(object))); }

class HandlerListTest : public ::testing::Test {
protected:
    void SetUp() override { gCalls.clear(); }
};

}  // namespace

TEST_F(HandlerListTest, RunsInOrderOfAdditionAndHoldsPlainFunctionsOnce) {
    HandlerList<> list;
    list.Add(&PlainA);
    list.Add([] { gCalls.push_back("lambda"); });
    list.Add(PlainB);
    list.Add(&PlainA);  // already held
    list.Add(PlainB);   // already held, named without &
    // A null function pointer is ignored, so the size below stays 3.
    list.Add(static_cast<void (*)()>(nullptr));
    list.Run();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A", "lambda", "B"}));
    EXPECT_EQ(list.Size(), 3u);
}

TEST_F(HandlerListTest, FunctionObjectsAreAlwaysAdded) {
    HandlerList<> list;
    const auto same = [] { gCalls.push_back("same"); };
    // Function objects cannot be compared for equality, so the same lambda added twice runs twice.
    list.Add(same);
    list.Add(same);
    // A function object wrapping a plain function that is also held directly is still added.
    list.Add(std::function<void()>(&PlainA));
    list.Add(&PlainA);
    list.Run();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"same", "same", "A", "A"}));
}

TEST_F(HandlerListTest, PassesTheArgumentToEachHandler) {
    HandlerList<void*> list;
    int object = 0;
    list.Add(&PlainWithObject);
    list.Add(&PlainWithObject);
    list.Add([&](void* p) { gCalls.push_back(p == &object ? "lambda saw object" : "lambda saw other"); });
    list.Run(&object);
    // The repeated PlainWithObject is dropped, which leaves one plain call and the lambda.
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0], "object " + std::to_string(reinterpret_cast<std::uintptr_t>(&object)));
    EXPECT_EQ(gCalls[1], "lambda saw object");
}

TEST_F(HandlerListTest, HandlerAddedDuringRunRunsFromTheNextRunOn) {
    HandlerList<> list;
    int added = 0;
    // Adds several handlers (enough to grow the list's storage) while it runs.
    list.Add([&] {
        gCalls.push_back("adder");
        // Only the first run adds handlers; without this condition the second run would add 41
        // more.
        if (added++ == 0) {
            for (int i = 0; i < 40; ++i) list.Add([] { gCalls.push_back("late"); });
            list.Add(&PlainA);
        }
    });
    list.Add(&PlainB);
    list.Run();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"adder", "B"}));
    gCalls.clear();
    list.Run();
    // The adder, B, 40 late handlers and A make 43.
    ASSERT_EQ(gCalls.size(), 43u);
    EXPECT_EQ(gCalls.front(), "adder");
    EXPECT_EQ(gCalls[1], "B");
    EXPECT_EQ(gCalls[2], "late");
    EXPECT_EQ(gCalls.back(), "A");
}

TEST_F(HandlerListTest, RunFirstRunsOnlyTheHandlersCountedBeforehand) {
    HandlerList<> list;
    list.Add(&PlainA);
    list.Add(&PlainB);
    list.RunFirst(1);
    // A count beyond the size runs what is there: the first call logs A, this one A and B.
    list.RunFirst(99);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A", "A", "B"}));
}

TEST_F(HandlerListTest, AThrowingHandlerDoesNotStopTheOthers) {
    HandlerList<> list;
    list.Add([] { throw std::runtime_error("handler failed"); });
    list.Add(&PlainA);
    // An int is not a std::exception, so the list has to catch everything and not just that type.
    list.Add([] { throw 42; });
    list.Add(&PlainB);
    EXPECT_NO_THROW(list.Run());
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A", "B"}));
}
