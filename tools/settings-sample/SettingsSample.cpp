// settings-sample PATH: writes the hub's default settings file to PATH through the hub's own
// settings writer, so that the sample a player finds in dist/ is byte for byte what the hub itself
// would write. Only the file calls are this host's: POSIX in place of the Windows ones.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "ombrix/hub/settings/SettingsFile.h"

namespace {

using ombrix::FileError;
using ombrix::FileHandle;
using ombrix::FileOk;
using ombrix::FileStatus;

// Paths are plain ASCII here: the build names them.
std::string Narrow(const std::wstring& path) { return std::string(path.begin(), path.end()); }

FileStatus Errno() {
    // The writer tells an existing temporary file apart from other failures by Windows' code.
    return FileError(errno == EEXIST ? ombrix::kErrorFileExists : static_cast<std::uint32_t>(errno));
}

ombrix::SettingsFiles PosixFiles() {
    ombrix::SettingsFiles f;
    f.openForRead = [](const std::wstring&, FileHandle&) { return FileError(ombrix::kErrorFileNotFound); };
    f.size = [](FileHandle, std::uint64_t&) { return FileError(1); };
    f.read = [](FileHandle, void*, std::uint32_t, std::uint32_t&) { return FileError(1); };
    f.createNew = [](const std::wstring& path, FileHandle& handle) {
        const int fd = open(Narrow(path).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return Errno();
        handle = static_cast<FileHandle>(fd);
        return FileOk();
    };
    f.write = [](FileHandle handle, const void* data, std::uint32_t bytes, std::uint32_t& written) {
        const ssize_t n = ::write(static_cast<int>(handle), data, bytes);
        if (n < 0) return Errno();
        written = static_cast<std::uint32_t>(n);
        return FileOk();
    };
    f.flush = [](FileHandle handle) { return fsync(static_cast<int>(handle)) == 0 ? FileOk() : Errno(); };
    f.close = [](FileHandle handle) { return ::close(static_cast<int>(handle)) == 0 ? FileOk() : Errno(); };
    f.replace = [](const std::wstring& source, const std::wstring& target) {
        return std::rename(Narrow(source).c_str(), Narrow(target).c_str()) == 0 ? FileOk() : Errno();
    };
    f.copyNew = [](const std::wstring&, const std::wstring&) { return FileError(1); };
    f.remove = [](const std::wstring& path) { return unlink(Narrow(path).c_str()) == 0 ? FileOk() : Errno(); };
    f.processId = [] { return static_cast<std::uint32_t>(getpid()); };
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: settings-sample PATH\n");
        return 2;
    }
    const std::string target = argv[1];
    const ombrix::SettingsFiles files = PosixFiles();
    ombrix::SettingsFileState state;
    std::string error;
    if (!ombrix::WriteSettingsFile(files, std::wstring(target.begin(), target.end()), ombrix::HubSettings{}, error,
                                   state)) {
        std::fprintf(stderr, "settings-sample: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
