/*
 * Checks that a state block taken from a device is given back however far the scope got. The
 * function table logs its calls into the current recorder, whose switches make the device, the
 * creation or the capture fail. Each case builds a fresh recorder, runs one scope to its end and
 * compares the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ombrix/engine/vardel/render/VardelOverlayStateScope.h"

using ombrix::VardelOverlayDevice;
using ombrix::VardelOverlayStateScope;

namespace {

struct Recorder {
    bool hasDevice = true;
    bool createWorks = true;
    bool captureWorks = true;
    std::vector<std::string> calls;
};
// The table's lambdas capture nothing and reach the recorder through this pointer, so it must be
// set before a scope is built.
Recorder* rec = nullptr;
int deviceToken = 0, blockToken = 0;

const VardelOverlayDevice kCalls = {
    []() -> void* { return rec->hasDevice ? &deviceToken : nullptr; },
    [](void*) -> void* {
        rec->calls.push_back("create");
        return rec->createWorks ? &blockToken : nullptr;
    },
    [](void*) {
        rec->calls.push_back("capture");
        return rec->captureWorks;
    },
    [](void*) { rec->calls.push_back("apply"); },
    [](void*) { rec->calls.push_back("release"); },
    [](void*, const float*, const float*) { rec->calls.push_back("states"); },
};

}  // namespace

TEST(VardelOverlayStateScopeTest, EveryCreatedBlockIsReleasedOnEveryPath) {
    struct Case {
        const char* name;
        bool hasDevice, createWorks, captureWorks;
        bool valid;
        std::vector<std::string> calls;
    } cases[] = {
        {"captured: states set, applied and released at the end", true, true, true, true,
         {"create", "capture", "states", "apply", "release"}},
        {"capture fails: released at once, nothing set", true, true, false, false, {"create", "capture", "release"}},
        {"creation fails", true, false, true, false, {"create"}},
        {"no device", false, true, true, false, {}},
    };
    for (const Case& c : cases) {
        Recorder r{c.hasDevice, c.createWorks, c.captureWorks, {}};
        rec = &r;
        const float m[16] = {};
        {
            VardelOverlayStateScope scope(kCalls, m, m);
            EXPECT_EQ(c.valid, scope.valid()) << c.name;
        }
        // Compared only after the inner braces close, because the scope's destructor adds apply
        // and release.
        EXPECT_EQ(c.calls, r.calls) << c.name;
    }
    rec = nullptr;
}
