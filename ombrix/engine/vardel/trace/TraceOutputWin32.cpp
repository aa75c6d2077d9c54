#include <windows.h>

#include "ombrix/engine/vardel/trace/VardelTrace.h"

namespace ombrix {

namespace {

std::uint32_t ReadVariable(const wchar_t* name, wchar_t* buffer, std::uint32_t size) {
    return GetEnvironmentVariableW(name, buffer, size);
}

// One append-only handle and one write per line, so lines of several writers and processes land
// whole.
void AppendLine(const wchar_t* path, const char* line, std::size_t length) {
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
}

constexpr TraceOutput kGameOutput{&ReadVariable, &AppendLine};

}  // namespace

const TraceOutput& GameTraceOutput() { return kGameOutput; }

}  // namespace ombrix
