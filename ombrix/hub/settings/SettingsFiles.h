#pragma once

// The few file operations the settings reader and writer need, as a record of functions: the game
// build fills it with the Windows calls, the host tests with a fake that can fail any step.

#include <cstdint>
#include <functional>
#include <string>

namespace ombrix {

using FileHandle = std::uintptr_t;
inline constexpr FileHandle kNoFile = ~FileHandle{0};

// ok, or the Windows error code the failure left (which may be 0).
struct FileStatus {
    bool ok = true;
    std::uint32_t error = 0;
};
inline FileStatus FileOk() { return {}; }
inline FileStatus FileError(std::uint32_t error) { return {false, error}; }

inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorPathNotFound = 3;
inline constexpr std::uint32_t kErrorFileExists = 80;
inline constexpr std::uint32_t kErrorAlreadyExists = 183;

struct SettingsFiles {
    // Shared read, write and delete; the file must exist.
    std::function<FileStatus(const std::wstring& path, FileHandle& handle)> openForRead;
    std::function<FileStatus(FileHandle handle, std::uint64_t& size)> size;
    std::function<FileStatus(FileHandle handle, void* buffer, std::uint32_t bytes, std::uint32_t& read)> read;
    // A new file only (never an existing one), unshared, written through.
    std::function<FileStatus(const std::wstring& path, FileHandle& handle)> createNew;
    std::function<FileStatus(FileHandle handle, const void* data, std::uint32_t bytes, std::uint32_t& written)>
        write;
    std::function<FileStatus(FileHandle handle)> flush;
    std::function<FileStatus(FileHandle handle)> close;
    // Replaces target by source, written through before it returns.
    std::function<FileStatus(const std::wstring& source, const std::wstring& target)> replace;
    // Copies source to a target that must not exist yet.
    std::function<FileStatus(const std::wstring& source, const std::wstring& target)> copyNew;
    std::function<FileStatus(const std::wstring& path)> remove;
    std::function<std::uint32_t()> processId;
};

// Closes its handle once: on an explicit Close (whatever that answers) or at the end of its scope.
class ScopedFileHandle {
public:
    explicit ScopedFileHandle(const SettingsFiles& files) : files_(files) {}
    ~ScopedFileHandle() {
        if (handle_ != kNoFile) files_.close(handle_);
    }
    ScopedFileHandle(const ScopedFileHandle&) = delete;
    ScopedFileHandle& operator=(const ScopedFileHandle&) = delete;

    FileHandle& Slot() { return handle_; }
    FileHandle Get() const { return handle_; }
    FileStatus Close() {
        const FileHandle handle = handle_;
        handle_ = kNoFile;  // a failed close is not retried: the handle may be gone either way
        return files_.close(handle);
    }

private:
    const SettingsFiles& files_;
    FileHandle handle_ = kNoFile;
};

// Deletes the temporary file on every way out that did not commit it.
class TempFileGuard {
public:
    explicit TempFileGuard(const SettingsFiles& files) : files_(files) {}
    ~TempFileGuard() {
        if (!path_.empty() && !committed_) files_.remove(path_);
    }
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

    void Hold(const std::wstring& path) { path_ = path; }
    void Commit() { committed_ = true; }

private:
    const SettingsFiles& files_;
    std::wstring path_;
    bool committed_ = false;
};

// The Windows calls (SettingsFilesWin32.cpp, game build only).
const SettingsFiles& WindowsSettingsFiles();

}  // namespace ombrix
