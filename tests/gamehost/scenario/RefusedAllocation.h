#pragma once

// Memory that runs out at a chosen moment of a module's start: while a module loads, the export of
// msvcrt.dll's malloc points at a stand-in, so the module's imports take it. The stand-in passes
// every request on to the real malloc, except the first one made once the condition holds, which it
// refuses. Modules loaded before or after keep the real malloc.

namespace gamehost {

// The export points at the stand-in until EndRefusalOnLoad; the refusal is armed until it happens.
bool RefuseOneAllocationOnLoad(bool (*when)());
void EndRefusalOnLoad();
bool AllocationRefused();

}  // namespace gamehost
