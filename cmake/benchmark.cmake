# Google Benchmark for the 32-bit Windows build of bench/, compiled from Debian's unpacked source
# package (scripts/install-deps) as Zydis is: the library's own sources only, no tests, no install.
# Without the source the 32-bit benchmarks are left out and everything else still builds.
set(BENCHMARK_SOURCE_DIR "${CMAKE_SOURCE_DIR}/.deps/benchmark-1.7.1" CACHE PATH "Unpacked Google Benchmark 1.7.1 source")
if(NOT EXISTS "${BENCHMARK_SOURCE_DIR}/src/benchmark.cc")
  message(STATUS "Google Benchmark source not found in ${BENCHMARK_SOURCE_DIR}: no 32-bit benchmarks")
  return()
endif()

file(GLOB TARGET_BENCHMARK_SOURCES "${BENCHMARK_SOURCE_DIR}/src/*.cc")
list(REMOVE_ITEM TARGET_BENCHMARK_SOURCES "${BENCHMARK_SOURCE_DIR}/src/benchmark_main.cc")
add_library(target_benchmark STATIC ${TARGET_BENCHMARK_SOURCES})
target_include_directories(target_benchmark SYSTEM PUBLIC "${BENCHMARK_SOURCE_DIR}/include")
target_include_directories(target_benchmark PRIVATE "${BENCHMARK_SOURCE_DIR}/src")
target_compile_definitions(target_benchmark PUBLIC BENCHMARK_STATIC_DEFINE PRIVATE HAVE_STD_REGEX)
target_compile_options(target_benchmark PRIVATE -w)
target_link_libraries(target_benchmark PUBLIC shlwapi)
add_library(target_benchmark_main STATIC "${BENCHMARK_SOURCE_DIR}/src/benchmark_main.cc")
target_link_libraries(target_benchmark_main PUBLIC target_benchmark)

# The same bench/ sources as the host's benchmarks program, as a 32-bit Windows program run under
# Wine (scripts/compare-benchmarks prints both side by side).
file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/*.cpp")
add_executable(benchmarks ${BENCH_SOURCES})
target_link_libraries(benchmarks PRIVATE fixtures core target_benchmark_main)
# Linked away from the game image's range, where the event dispatch benchmark lays out game pages.
target_link_options(benchmarks PRIVATE -Wl,--image-base,0x10000000)
