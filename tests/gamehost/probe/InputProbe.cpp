// A module that asks the system for exactly what the weapon modules ask: a key's state, the
// foreground window's process and the tick count. The stand-in's import patch is tested on it.

#include <windows.h>

extern "C" __declspec(dllexport) int ProbeKey(int virtualKey) {
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0 ? 1 : 0;
}

extern "C" __declspec(dllexport) int ProbeGameInFront() {
    DWORD process = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &process);
    return process == GetCurrentProcessId() ? 1 : 0;
}

extern "C" __declspec(dllexport) DWORD ProbeTicks() { return GetTickCount(); }
