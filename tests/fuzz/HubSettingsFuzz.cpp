// The hub's settings reader, whatever the bytes: every value stays in its range, a file refused as
// a whole leaves the defaults, and what was read, written out and read again is the same block.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "ombrix/hub/settings/SettingsFile.h"
#include "tests/fuzz/FuzzPromise.h"

namespace {

// The file's bytes in memory behind the reader's file calls.
ombrix::SettingsFiles MemoryFile(const std::uint8_t* data, std::size_t size) {
    ombrix::SettingsFiles files;
    files.openForRead = [](const std::wstring&, ombrix::FileHandle& handle) {
        handle = 1;
        return ombrix::FileOk();
    };
    files.size = [size](ombrix::FileHandle, std::uint64_t& out) {
        out = size;
        return ombrix::FileOk();
    };
    files.read = [data, size](ombrix::FileHandle, void* buffer, std::uint32_t bytes, std::uint32_t& read) {
        read = static_cast<std::uint32_t>(std::min<std::size_t>(bytes, size));
        if (read != 0) std::memcpy(buffer, data, read);
        return ombrix::FileOk();
    };
    files.close = [](ombrix::FileHandle) { return ombrix::FileOk(); };
    return files;
}

bool IsFlag(std::uint8_t value) { return value == 0 || value == 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ombrix::SettingsFiles files = MemoryFile(data, size);
    ombrix::HubSettings block;
    block.soundPercent = 7;  // whatever was there before is replaced
    std::string diagnostics;
    ombrix::SettingsFileState state;
    const bool clean = ombrix::LoadSettings(files, L"settings.ini", block, diagnostics, state);
    FUZZ_PROMISE(clean == diagnostics.empty());

    FUZZ_PROMISE(IsFlag(block.infiniteReserve) && IsFlag(block.infiniteMagazine) && IsFlag(block.invertY));
    for (const ombrix::WeaponAmmoRule& rule : block.weapons) {
        FUZZ_PROMISE(IsFlag(rule.custom) && IsFlag(rule.infiniteReserve) && IsFlag(rule.infiniteMagazine));
    }
    FUZZ_PROMISE(ombrix::IsAllowedWheelKey(block.wheelKey));
    FUZZ_PROMISE(block.soundPercent <= 100 && block.zimbleMusicPercent <= 100);
    if (state.status == ombrix::SettingsFileStatus::Refused) FUZZ_PROMISE(block == ombrix::HubSettings{});

    const std::string written = ombrix::BuildSettingsText(block);
    ombrix::HubSettings again;
    again.invertY = 1;
    again.wheelKey = 0x75;
    std::string againDiagnostics;
    FUZZ_PROMISE(ombrix::ApplySettingsText(again, written, againDiagnostics));
    FUZZ_PROMISE(againDiagnostics.empty());
    FUZZ_PROMISE(again == block);
    return 0;
}
