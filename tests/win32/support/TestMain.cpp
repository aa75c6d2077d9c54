// The entry point of every 32-bit Windows test program.
//
// GoogleTest copies each failure to OutputDebugStringA, which under Wine on these emulated
// machines takes the whole process down after the first failure; the test programs are never run
// under a debugger, so the copy is dropped and every failure gets reported.

#include <gtest/gtest.h>

namespace {
void __attribute__((stdcall)) IgnoreDebugString(const char*) {}
}  // namespace

extern "C" void* debugStringImport asm("__imp__OutputDebugStringA@4");
void* debugStringImport = reinterpret_cast<void*>(&IgnoreDebugString);

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
