/*
 * Loads a WAV sound by path: the file is opened, its size checked, its bytes read whole and passed
 * to TakeWaveFile for the verdict. Failure at any step comes back as a plain false, so the
 * WaveRefusal reason is dropped here. The WAVEFORMATEX overload runs the same path and converts
 * the format last.
 */
#include "weaponlib/sound/WaveFileWin32.h"

#include <utility>

#include "weaponlib/files/WholeFileWin32.h"

namespace weaponlib {

namespace {

// Closes the handle on every early return and on a throw; copying is deleted because two owners
// would close it twice.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace

bool ReadWaveFile(const wchar_t* path, const WaveFileRules& rules, WaveFormat& format,
                  std::vector<std::uint8_t>& samples) noexcept {
    if (path == nullptr) return false;
    // An exception escaping a noexcept function would terminate the process.
    try {
        FileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (file.get() == INVALID_HANDLE_VALUE) return false;
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file.get(), &size)) return false;
        // Compared in 64 bits, so huge sizes don't wrap. Under kHubWaveRules 44 and 33554432 pass,
        // 43 and 33554433 fail; a default maxFileBytes of 0 refuses everything.
        if (size.QuadPart < rules.minFileBytes || size.QuadPart > rules.maxFileBytes) return false;
        std::vector<std::uint8_t> bytes;
        if (!ReadWholeFileFromHandle(file.get(), static_cast<std::uint64_t>(size.QuadPart), bytes)) return false;
        return TakeWaveFile(std::move(bytes), rules, format, samples) == WaveRefusal::None;
    } catch (...) {
        return false;
    }
}

bool ReadWaveFile(const wchar_t* path, const WaveFileRules& rules, WAVEFORMATEX& format,
                  std::vector<std::uint8_t>& samples) noexcept {
    // A local keeps the caller's format untouched on failure.
    WaveFormat read;
    if (!ReadWaveFile(path, rules, read, samples)) return false;
    format = ToWaveFormatEx(read);
    return true;
}

WAVEFORMATEX ToWaveFormatEx(const WaveFormat& format) {
    WAVEFORMATEX out{};
    out.wFormatTag = format.formatTag;
    out.nChannels = format.channels;
    out.nSamplesPerSec = format.samplesPerSecond;
    out.nAvgBytesPerSec = format.averageBytesPerSecond;
    out.nBlockAlign = format.blockAlign;
    out.wBitsPerSample = format.bitsPerSample;
    out.cbSize = 0;
    return out;
}

}  // namespace weaponlib
