// Per-frame cost of one game event as the game pays it: the call at the per-frame site, through the
// kit's redirection to its dispatcher, one "before" and one "after" handler and the game's routine.
// Only the 32-bit Windows build runs game code; the host build has nothing of this to measure.

#include <benchmark/benchmark.h>

#if defined(_WIN32) && !defined(_WIN64)

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "game/CallingConventions.h"
#include "kit/events/Events.h"

namespace {

constexpr std::uint32_t kSignature = 0x00401000;
constexpr std::uint32_t kSite = 0x0053E981;
constexpr std::uint32_t kGranularity = 0x10000;

std::uint32_t handlerRuns = 0;
std::uint32_t routineRuns = 0;

std::uint32_t GAME_CDECL GameRoutine() { return ++routineRuns; }
void CountRun() { ++handlerRuns; }

void* At(std::uint32_t address) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)); }

// The two places of the game's image the event needs: the 1.0 US signature and "call routine; ret"
// at the per-frame site. False when the program's own image lies there.
bool LayOutGamePages() {
    for (std::uint32_t address : {kSignature, kSite}) {
        const std::uint32_t base = address / kGranularity * kGranularity;
        if (VirtualAlloc(At(base), kGranularity, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE) != At(base)) {
            return false;
        }
    }
    const std::uint32_t signature = 0x53EC8B55;
    std::memcpy(At(kSignature), &signature, sizeof signature);
    auto* site = static_cast<std::uint8_t*>(At(kSite));
    const auto routine = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&GameRoutine));
    const std::uint32_t displacement = routine - (kSite + 5);
    site[0] = 0xE8;
    std::memcpy(site + 1, &displacement, sizeof displacement);
    site[5] = 0xC3;
    FlushInstructionCache(GetCurrentProcess(), site, 6);
    return true;
}

void PerFrameEventDispatch(benchmark::State& state) {
    static const bool laidOut = [] {
        if (!LayOutGamePages()) return false;
        kit::events::Process::Instance().AddBefore(&CountRun);
        kit::events::Process::Instance().AddAfter(&CountRun);
        return kit::events::Process::Instance().IsSiteRedirected(0);
    }();
    if (!laidOut) {
        state.SkipWithError("the game's pages could not be laid out");
        return;
    }
    const auto frame = game::At<std::uint32_t(GAME_CDECL*)()>(kSite);
    for (auto _ : state) benchmark::DoNotOptimize(frame());
    benchmark::DoNotOptimize(handlerRuns);
}
BENCHMARK(PerFrameEventDispatch);

}  // namespace

#endif
