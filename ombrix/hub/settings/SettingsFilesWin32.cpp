/*
 * Backs the SettingsFiles record with Win32 calls, so the settings reader and writer never touch
 * the API themselves. Opening goes through Open, and the other file operations wrap one call each;
 * a failure comes back as a FileStatus carrying the Windows error code, not as an exception.
 * Handles cross the record as plain integers and are cast back for each call. The one record is
 * built on first use and shared from then on.
 */
#include <windows.h>

#include "ombrix/hub/settings/SettingsFiles.h"

namespace ombrix {

namespace {

HANDLE AsHandle(FileHandle handle) { return reinterpret_cast<HANDLE>(handle); }

// The argument is evaluated before this body runs, so GetLastError is read straight after the
// failed call; another API call in between could overwrite the code.
FileStatus Result(BOOL ok) { return ok ? FileOk() : FileError(GetLastError()); }

FileStatus Open(const std::wstring& path, FileHandle& handle, DWORD access, DWORD share, DWORD disposition,
                DWORD flags) {
    const HANDLE file = CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
    // On failure the caller's handle stays as it was, so a ScopedFileHandle slot still holds
    // kNoFile and closes nothing.
    if (file == INVALID_HANDLE_VALUE) return FileError(GetLastError());
    handle = reinterpret_cast<FileHandle>(file);
    return FileOk();
}

SettingsFiles MakeWindowsFiles() {
    SettingsFiles files;
    files.openForRead = [](const std::wstring& path, FileHandle& handle) {
        return Open(path, handle, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    };
    files.size = [](FileHandle handle, std::uint64_t& size) {
        LARGE_INTEGER value{};
        if (!GetFileSizeEx(AsHandle(handle), &value)) return FileError(GetLastError());
        size = static_cast<std::uint64_t>(value.QuadPart);
        return FileOk();
    };
    files.read = [](FileHandle handle, void* buffer, std::uint32_t bytes, std::uint32_t& read) {
        DWORD done = 0;
        const FileStatus status = Result(ReadFile(AsHandle(handle), buffer, bytes, &done, nullptr));
        // The count is passed on even after a failure. At the end of the file ReadFile succeeds
        // with 0 bytes, so callers need the count as well as the status.
        read = done;
        return status;
    };
    files.createNew = [](const std::wstring& path, FileHandle& handle) {
        // CREATE_NEW fails when the name is taken. With share mode 0 the file can't be renamed
        // while this handle is open, so it must be closed before replace.
        return Open(path, handle, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH);
    };
    files.write = [](FileHandle handle, const void* data, std::uint32_t bytes, std::uint32_t& written) {
        DWORD done = 0;
        const FileStatus status = Result(WriteFile(AsHandle(handle), data, bytes, &done, nullptr));
        written = done;
        return status;
    };
    files.flush = [](FileHandle handle) { return Result(FlushFileBuffers(AsHandle(handle))); };
    files.close = [](FileHandle handle) { return Result(CloseHandle(AsHandle(handle))); };
    files.replace = [](const std::wstring& source, const std::wstring& target) {
        // Without MOVEFILE_COPY_ALLOWED a move to another volume fails, so source and target must
        // be on the same one.
        return Result(MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    };
    files.copyNew = [](const std::wstring& source, const std::wstring& target) {
        return Result(CopyFileW(source.c_str(), target.c_str(), TRUE));
    };
    files.remove = [](const std::wstring& path) { return Result(DeleteFileW(path.c_str())); };
    files.processId = [] { return static_cast<std::uint32_t>(GetCurrentProcessId()); };
    return files;
}

}  // namespace

const SettingsFiles& WindowsSettingsFiles() {
    static const SettingsFiles files = MakeWindowsFiles();
    return files;
}

}  // namespace ombrix
