// A stand-in for another module of the game: it holds its own copy of the kit's events, so that its
// first handler wraps whatever the test program's events already redirected, and unloading it puts
// its sites back.

// Built without the kit's headers (test DLLs not linked with core), it exports nothing and the
// test that loads it fails with that reason.
#if __has_include("kit/events/Events.h")

#include "kit/events/Events.h"

using Note = void (*)(const char* what);

extern "C" __declspec(dllexport) void StandInAddDrawHudHandlers(Note note) {
    kit::events::DrawHud::Instance().AddBefore([note] { note("module before"); });
    kit::events::DrawHud::Instance().AddAfter([note] { note("module after"); });
}

// An event at a site of the test's own image, which this module redirects before the test program
// wraps it.
extern "C" __declspec(dllexport) void StandInAddInnerHandlers(Note note) {
    using Inner = kit::GameEvent<kit::CallKind::Cdecl, 0x00F60000>;
    Inner::Instance().AddBefore([note] { note("module before"); });
    Inner::Instance().AddAfter([note] { note("module after"); });
}

extern "C" __declspec(dllexport) int StandInIsDrawHudRedirected() {
    return kit::events::DrawHud::Instance().IsSiteRedirected(0) ? 1 : 0;
}

#endif
