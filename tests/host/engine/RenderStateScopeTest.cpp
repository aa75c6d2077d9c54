/*
 * Checks a scope object that saves a list of render states, applies the values a draw needs and
 * puts the saved ones back when it ends. A map stands in for the device; Get and Set reach it
 * through function pointers, and a second list makes chosen reads fail. Both tests share these
 * globals, so they reset them before building a scope.
 */
#include "ombrix/engine/render/RenderStateScope.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

std::map<std::int32_t, std::uint32_t> device;
std::vector<std::int32_t> unreadable;

// operator[] inserts a zero for a state that was not set before, so even a read outside the saved
// list would show up in the map's size.
bool Get(std::int32_t state, std::uint32_t& value) {
    for (std::int32_t s : unreadable)
        if (s == state) return false;
    value = device[state];
    return true;
}
void Set(std::int32_t state, std::uintptr_t value) { device[state] = static_cast<std::uint32_t>(value); }

const ombrix::RenderStateAccess kAccess{&Get, &Set};

TEST(RenderStateScope, PutsEveryStateBackAsItWasAndUnreadableOnesToZero) {
    device.clear();
    unreadable = {game::rwRENDERSTATEFOGENABLE};
    // A different value per state, so one put back under the wrong state would be noticed.
    for (std::int32_t s : ombrix::kEffectRenderStates) device[s] = 100 + static_cast<std::uint32_t>(s);
    {
        ombrix::RenderStateScope scope(kAccess);
        EXPECT_EQ(device[game::rwRENDERSTATEZWRITEENABLE], 0u);
        EXPECT_EQ(device[game::rwRENDERSTATEDESTBLEND], game::rwBLENDINVSRCALPHA);
        EXPECT_EQ(device[game::rwRENDERSTATECULLMODE], game::rwCULLMODECULLNONE);
        // Acts as a draw that changes the blend in mid-scope; Reapply has to set it again without
        // ending the scope.
        device[game::rwRENDERSTATEDESTBLEND] = game::rwBLENDONE;
        scope.Reapply();
        EXPECT_EQ(device[game::rwRENDERSTATEDESTBLEND], game::rwBLENDINVSRCALPHA);
    }
    for (std::int32_t s : ombrix::kEffectRenderStates) {
        const std::uint32_t expected = s == game::rwRENDERSTATEFOGENABLE ? 0u : 100u + static_cast<std::uint32_t>(s);
        EXPECT_EQ(device[s], expected) << s;
    }
    // The defaults touch only states that are put back.
    EXPECT_EQ(device.size(), ombrix::kEffectRenderStateCount);
}

TEST(RenderStateScope, ADrawsOwnSetterReplacesTheDefaultsOnEntryAndReapply) {
    device.clear();
    unreadable.clear();
    for (std::int32_t s : ombrix::kEffectRenderStates) device[s] = 7;
    const ombrix::RenderStateSetter depthOnly = [](const ombrix::RenderStateAccess& access) {
        access.set(game::rwRENDERSTATEZWRITEENABLE, 1);
    };
    {
        ombrix::RenderStateScope scope(kAccess, depthOnly);
        EXPECT_EQ(device[game::rwRENDERSTATEZWRITEENABLE], 1u);
        // Still 7: the setter ran instead of the defaults, not after them.
        EXPECT_EQ(device[game::rwRENDERSTATEDESTBLEND], 7u);
        device[game::rwRENDERSTATEZWRITEENABLE] = 0;
        scope.Reapply();
        EXPECT_EQ(device[game::rwRENDERSTATEZWRITEENABLE], 1u);
        EXPECT_EQ(device[game::rwRENDERSTATEDESTBLEND], 7u);
    }
    for (std::int32_t s : ombrix::kEffectRenderStates) EXPECT_EQ(device[s], 7u) << s;
}

}  // namespace
