/*
 * Adapts a Win32 handle to the block reader of ReadWholeFile and turns exceptions, such as a
 * failed allocation, into false.
 */
#include "weaponlib/files/WholeFileWin32.h"

#include "weaponlib/files/WholeFile.h"

namespace weaponlib {

namespace {

bool ReadFromHandle(void* source, std::uint8_t* out, std::size_t bytes) {
    while (bytes > 0) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(bytes);  // at most one block
        // ReadFile may deliver fewer bytes than asked, hence the loop. Success with 0 bytes means
        // the file ended early; without that test the loop would not finish.
        if (!ReadFile(static_cast<HANDLE>(source), out, want, &got, nullptr) || got == 0) return false;
        out += got;
        bytes -= got;
    }
    return true;
}

}  // namespace

bool ReadWholeFileFromHandle(HANDLE file, std::uint64_t size, std::vector<std::uint8_t>& out) noexcept {
    if (size > SIZE_MAX) return false;
    try {
        return ReadWholeFile(static_cast<std::size_t>(size), ReadFromHandle, file, out);
    } catch (...) {
        return false;
    }
}

}  // namespace weaponlib
