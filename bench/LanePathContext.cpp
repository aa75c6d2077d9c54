// Every run says which vector path the packed loops took: the processor's widest, or the one that
// OMBRIX_LANES caps it to (sse2, avx, avx2, avx512).

#include <benchmark/benchmark.h>

#include <string>

#include "weaponlib/lanes/LanePath.h"

namespace {

const bool kLanesNoted = [] {
    benchmark::AddCustomContext("lanes", std::string(weaponlib::LanePathName(weaponlib::ActiveLanePath())) +
                                             " (processor: " +
                                             weaponlib::LanePathName(weaponlib::ProcessorLanePath()) + ")");
    return true;
}();

}  // namespace
