/*
 * Makes one allocation fail by editing the export address table of the loaded msvcrt.dll.
 * RefuseOneAllocationOnLoad saves malloc's address and its table entry in globals, then writes an
 * entry that leads to StandInMalloc; EndRefusalOnLoad writes the saved entry back. Call the two in
 * pairs, since a second arming in between would save the changed entry as the original.
 */
#include "tests/gamehost/scenario/RefusedAllocation.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace gamehost {

namespace {

using Malloc = void*(__cdecl*)(std::size_t);

Malloc realMalloc = nullptr;
bool (*refuseWhen)() = nullptr;
bool refused = false;
DWORD* exportSlot = nullptr;
DWORD exportOriginal = 0;

void* __cdecl StandInMalloc(std::size_t size) {
    // Testing refused first means the condition is not asked again once the refusal has happened.
    if (refuseWhen != nullptr && !refused && refuseWhen()) {
        refused = true;
        return nullptr;
    }
    return realMalloc(size);
}

// The export-address-table entry of a function exported by name.
DWORD* ExportSlot(HMODULE module, const char* function) {
    auto* base = reinterpret_cast<std::uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (dir.VirtualAddress == 0) return nullptr;
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    const auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
    auto* functions = reinterpret_cast<DWORD*>(base + exports->AddressOfFunctions);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        // The name and ordinal tables run in parallel: the ordinal at the same index selects the
        // function entry directly, without the ordinal base.
        if (std::strcmp(reinterpret_cast<const char*>(base + names[i]), function) == 0) return &functions[ordinals[i]];
    }
    return nullptr;
}

void WriteSlot(DWORD value) {
    DWORD old = 0;
    // The table's page need not be writable, so access is opened for the one write and then
    // restored.
    VirtualProtect(exportSlot, sizeof(DWORD), PAGE_READWRITE, &old);
    *exportSlot = value;
    VirtualProtect(exportSlot, sizeof(DWORD), old, &old);
}

}  // namespace

bool RefuseOneAllocationOnLoad(bool (*when)()) {
    const HMODULE crt = GetModuleHandleA("msvcrt.dll");
    if (crt == nullptr) return false;
    realMalloc = reinterpret_cast<Malloc>(reinterpret_cast<void*>(GetProcAddress(crt, "malloc")));
    exportSlot = ExportSlot(crt, "malloc");
    if (realMalloc == nullptr || exportSlot == nullptr) return false;
    exportOriginal = *exportSlot;
    refuseWhen = when;
    refused = false;
    // An address relative to the module's base, as the loader adds it (modulo 2^32).
    WriteSlot(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(&StandInMalloc) -
                                 reinterpret_cast<std::uintptr_t>(crt)));
    return true;
}

void EndRefusalOnLoad() {
    if (exportSlot != nullptr) WriteSlot(exportOriginal);
    exportSlot = nullptr;
    refuseWhen = nullptr;
}

bool AllocationRefused() { return refused; }

}  // namespace gamehost
