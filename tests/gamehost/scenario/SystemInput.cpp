#include "tests/gamehost/scenario/SystemInput.h"

#include <array>
#include <cstring>

#include "tests/gamehost/StandInGame.h"

namespace gamehost {

namespace {

std::array<bool, 256> keys{};
bool inFront = true;
DWORD ticks = 500000;
// An invented handle that is only compared here, never passed to the system.
const HWND kGameWindow = reinterpret_cast<HWND>(0x00010042);

// The top bit means the key is down now; the low bit, pressed since the last call, is never set.
// Codes outside 0 to 255 read as up.
SHORT WINAPI AsyncKeyState(int key) { return key >= 0 && key < 256 && keys[key] ? static_cast<SHORT>(0x8000) : 0; }
HWND WINAPI ForegroundWindow() { return inFront ? kGameWindow : nullptr; }
DWORD WINAPI WindowThreadProcessId(HWND window, LPDWORD process) {
    if (window != kGameWindow) {
        if (process) *process = 0;
        return 0;
    }
    // Naming this process as the owner lets a module that compares process ids find the game in
    // front.
    if (process) *process = GetCurrentProcessId();
    return GetCurrentThreadId();
}
DWORD WINAPI TickCount() { return ticks; }

template <class T>
T* At(HMODULE module, DWORD rva) {
    return reinterpret_cast<T*>(reinterpret_cast<std::uint8_t*>(module) + rva);
}

}  // namespace

int PatchImport(HMODULE module, const char* dll, const char* function, const void* replacement) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    const auto* nt = At<const IMAGE_NT_HEADERS32>(module, static_cast<DWORD>(dos->e_lfanew));
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0) return 0;
    const HMODULE exporter = GetModuleHandleA(dll);
    const FARPROC exported = exporter ? GetProcAddress(exporter, function) : nullptr;
    int changed = 0;
    for (auto* d = At<IMAGE_IMPORT_DESCRIPTOR>(module, dir.VirtualAddress); d->Name != 0; ++d) {
        if (_stricmp(At<const char>(module, d->Name), dll) != 0) continue;
        // The loader overwrites the FirstThunk array with addresses, so the names are read from
        // the parallel OriginalFirstThunk array when there is one.
        auto* names = At<IMAGE_THUNK_DATA32>(module, d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk);
        auto* slots = At<IMAGE_THUNK_DATA32>(module, d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            bool match = false;
            if (IMAGE_SNAP_BY_ORDINAL32(names->u1.Ordinal)) {
                // An import by ordinal carries no name, so its slot is recognised by still holding
                // the exported address. Once patched it no longer matches, whereas an import by
                // name matches again.
                match = exported != nullptr && slots->u1.Function == reinterpret_cast<DWORD>(exported);
            } else {
                match = std::strcmp(At<IMAGE_IMPORT_BY_NAME>(module, names->u1.AddressOfData)->Name, function) == 0;
            }
            if (!match) continue;
            DWORD old = 0;
            VirtualProtect(&slots->u1.Function, sizeof(DWORD), PAGE_READWRITE, &old);
            slots->u1.Function = reinterpret_cast<DWORD>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof(DWORD), old, &old);
            ++changed;
        }
    }
    return changed;
}

// Each patch is made before the results are combined, so one missing import does not stop the
// others; on false the module may be partly redirected.
bool TakeOverSystemInput(HMODULE module) {
    const bool a = PatchImport(module, "user32.dll", "GetAsyncKeyState", reinterpret_cast<const void*>(&AsyncKeyState)) > 0;
    const bool b = PatchImport(module, "user32.dll", "GetForegroundWindow", reinterpret_cast<const void*>(&ForegroundWindow)) > 0;
    const bool c = PatchImport(module, "user32.dll", "GetWindowThreadProcessId",
                               reinterpret_cast<const void*>(&WindowThreadProcessId)) > 0;
    const bool d = PatchImport(module, "kernel32.dll", "GetTickCount", reinterpret_cast<const void*>(&TickCount)) > 0;
    return a && b && c && d;
}

// A code outside 0 to 255 makes at() throw std::out_of_range; a negative one becomes a huge index
// first.
void PressKey(int virtualKey) { keys.at(static_cast<std::size_t>(virtualKey)) = true; }
void ReleaseKey(int virtualKey) { keys.at(static_cast<std::size_t>(virtualKey)) = false; }
// Running a frame after each change lets code that compares successive frames see both the press
// and the release.
void TapKey(int virtualKey) {
    PressKey(virtualKey);
    RunFrame();
    ReleaseKey(virtualKey);
    RunFrame();
}
void SetGameInFront(bool front) { inFront = front; }
void AdvanceTicks(DWORD ms) { ticks += ms; }
DWORD Ticks() { return ticks; }

}  // namespace gamehost
