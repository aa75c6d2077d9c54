#pragma once

// What the recording d3dcompiler_47.dll (tests/win32/shader/RecordingShaderCompiler.cpp) was asked,
// handed out by its export FakeShaderCompilerGetRecord.

#include <cstdint>

namespace fakecompiler {

struct Record {
    std::uint32_t calls = 0;
    char sourceName[64] = {};
    char entry[16] = {};
    char target[16] = {};
    std::uint32_t flags = 0;
    std::uint32_t sourceBytes = 0;
    std::int32_t blobsAlive = 0;  // blobs handed out and not yet released
    bool fail = false;            // set by a test: the next compiles fail with an error blob
};

using GetRecordFn = Record*(__cdecl*)();

}  // namespace fakecompiler
