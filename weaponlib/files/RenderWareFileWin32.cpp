/*
 * Loads a clump or texture dictionary by turning the wide path into an ANSI one, opening a
 * RenderWare stream on it and finding the wanted chunk. ReadChunkFile holds that sequence, and the
 * public readers supply the chunk type with its matching stream reader. A failed step gives null,
 * and a stream that was opened is closed on the way out.
 */
#include "weaponlib/files/RenderWareFileWin32.h"

#include <windows.h>

namespace weaponlib {

bool ToAnsiPath(const std::wstring& path, std::string& out) {
    if (path.empty()) return false;
    // A UTF-8 code page spells every character and takes neither flag nor default-character test.
    const bool utf8 = GetACP() == CP_UTF8;
    // Without this flag Windows may substitute a similar character that the code page does have,
    // and the path would then name a different file.
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
    const int length = WideCharToMultiByte(CP_ACP, flags, path.c_str(), -1, nullptr, 0, nullptr, usedDefaultOut);
    // With -1 as the input length the result counts the NUL, so 0 is a failure and 1 an empty
    // text.
    if (length <= 1 || usedDefault) return false;
    std::string narrow(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_ACP, flags, path.c_str(), -1, narrow.data(), length, nullptr, usedDefaultOut) !=
            length ||
        usedDefault) {
        return false;
    }
    // Drops the NUL that the call wrote: "a.dff" gives length 6 and a string of 5.
    narrow.resize(static_cast<std::size_t>(length - 1));
    out.swap(narrow);
    return true;
}

namespace {

template <class T>
T* ReadChunkFile(const std::wstring& path, std::uint32_t chunkType, T* (*read)(game::RwStream*)) {
    std::string ansiPath;
    if (!ToAnsiPath(path, ansiPath)) return nullptr;
    game::RwStream* stream = game::RwStreamOpen(game::rwSTREAMFILENAME, game::rwSTREAMREAD, ansiPath.c_str());
    if (stream == nullptr) return nullptr;
    // Closed however the read ends.
    struct StreamCloser {
        game::RwStream* stream;
        ~StreamCloser() { game::RwStreamClose(stream, nullptr); }
    } closer{stream};
    std::uint32_t length = 0, version = 0;
    if (!game::RwStreamFindChunk(stream, chunkType, &length, &version)) return nullptr;
    return read(stream);
}

}  // namespace

game::RpClump* ReadClumpFile(const std::wstring& path) {
    return ReadChunkFile(path, game::rwID_CLUMP, &game::RpClumpStreamRead);
}

game::RwTexDictionary* ReadTexDictionaryFile(const std::wstring& path) {
    return ReadChunkFile(path, game::rwID_TEXDICTIONARY, &game::RwTexDictionaryStreamRead);
}

}  // namespace weaponlib
