#pragma once

// Module files and folders as the modules compare them: paths read with a buffer large enough for
// any, made lexically normal and compared ordinally without regard to case (32-bit build only).

#include <string>

namespace weaponlib {

// The file of a loaded module (null: the executable), or empty when it cannot be read whole.
std::wstring LoadedModulePath(void* module);

// Both paths name the same file by lexical normalisation; nothing is looked up on disk.
bool IsSamePathLexically(const std::wstring& a, const std::wstring& b);

// The folder of a path (the part before its last separator).
std::wstring ParentFolder(const std::wstring& path);

}  // namespace weaponlib
