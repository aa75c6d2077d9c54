#pragma once

// The optional trace files: one JSON object per line, appended to the file that
// OMBRIX_VARDEL_TRACE or OMBRIX_QUELLOTH_TRACE names. Without the variable a call costs one test.

#include <cstddef>
#include <cstdint>

#include "game/RenderWare.h"

namespace ombrix {

// Where the writers read their variable and append a line: the process environment and the file
// system on the target, recorders in tests.
struct TraceOutput {
    // GetEnvironmentVariableW's contract: the length copied, or the size needed when it does not
    // fit, or 0 when unset.
    std::uint32_t (*readVariable)(const wchar_t* name, wchar_t* buffer, std::uint32_t size);
    // Appends the bytes to the file in one write; failures are silent.
    void (*appendLine)(const wchar_t* path, const char* line, std::size_t length);
};

void SetTraceOutput(const TraceOutput* output);
const TraceOutput& GameTraceOutput();  // 32-bit build only
// Forgets both paths, so that the next call reads its variable again (tests).
void ResetTraceWriters();

// Room for the longest vardel line: eight floats of up to 47 characters each ("%.6f" of -FLT_MAX),
// three integers and the fixed text come to 495 characters, which leaves 528 for the event and
// reason words.
inline constexpr std::size_t kTraceLineCapacity = 1024;

// The lines, formatted into out (capacity kTraceLineCapacity); a value that is not finite is
// written as null. Returns the length, or 0 with out empty when the line would not fit whole (a
// file never gets half a JSON object).
std::size_t FormatVardelTraceLine(char* out, const char* event, std::uint32_t kind, std::uint32_t time,
                                  std::int32_t target, const char* reason, const game::RwV3d& p,
                                  const game::RwV3d& q, float before, float after);
std::size_t FormatQuellothTraceLine(char* out, const char* event, std::uint32_t time, std::int32_t target,
                                    const game::RwV3d& p);

void WriteVardelTrace(const char* event, std::uint32_t kind, std::uint32_t time, std::int32_t target,
                      const char* reason, const game::RwV3d& p, const game::RwV3d& q, float before, float after);
void WriteQuellothTrace(const char* event, std::uint32_t time, std::int32_t target, const game::RwV3d& p);

}  // namespace ombrix
