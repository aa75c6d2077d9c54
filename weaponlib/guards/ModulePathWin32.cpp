/*
 * Reads a module's file path from Windows, cuts a path to its folder and compares two paths as
 * normalised text.
 */
#include <windows.h>

#include "weaponlib/guards/HookSiteGuards.h"
#include "weaponlib/guards/ModulePath.h"

namespace weaponlib {

std::wstring LoadedModulePath(void* module) {
    constexpr DWORD kCapacity = 32768;
    std::wstring path(kCapacity, L'\0');
    const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(module), path.data(), kCapacity);
    // A path cut at the buffer's end names another file.
    if (length == 0 || length >= kCapacity) return {};
    // The string still has its full 32768 characters here; uncut, text appended later would land
    // behind the padding nulls.
    path.resize(length);
    return path;
}

bool IsSamePathLexically(const std::wstring& a, const std::wstring& b) {
    const std::wstring left = NormalizePathLexically(a);
    const std::wstring right = NormalizePathLexically(b);
    return CompareStringOrdinal(left.c_str(), -1, right.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::wstring ParentFolder(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    // The separator itself is dropped, so C:\a.dll gives C: and a bare file name gives an empty
    // string.
    return slash == std::wstring::npos ? std::wstring{} : path.substr(0, slash);
}

}  // namespace weaponlib
