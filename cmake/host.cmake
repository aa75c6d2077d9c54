# Host build: every piece of pure logic, tested with GoogleTest and measured with Google Benchmark.
# With OMBRIX_FUZZ (a clang build) only the readers' fuzz targets are built instead.
if(OMBRIX_FUZZ)
  include(cmake/fuzz.cmake)
  return()
endif()
enable_testing()
find_package(GTest REQUIRED)
find_package(benchmark QUIET)

add_compile_options(-Wall -Wextra -msse2 -mfpmath=sse)

# The asset-file reads that the modules do through Win32, done through the standard library here.
set(HOST_FILE_SOURCES "${CMAKE_SOURCE_DIR}/tests/host/support/AssetFileOnHost.cpp")

add_library(core STATIC ${CORE_PURE} ${HOST_FILE_SOURCES})
target_include_directories(core PUBLIC "${CMAKE_SOURCE_DIR}")
target_link_libraries(core PUBLIC zydis)

file(GLOB FIXTURE_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/fixtures/*.cpp")
add_library(fixtures STATIC ${FIXTURE_SOURCES} "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
target_link_libraries(fixtures PUBLIC core)

# The host tests, grouped in folders as the sources are; support/ holds what they link, not tests.
file(GLOB_RECURSE HOST_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/host/*.cpp")
list(FILTER HOST_TEST_SOURCES EXCLUDE REGEX "/tests/host/support/")
add_executable(host_tests ${HOST_TEST_SOURCES})
target_link_libraries(host_tests PRIVATE fixtures core GTest::gtest_main GTest::gmock)
include(GoogleTest)
gtest_discover_tests(host_tests DISCOVERY_TIMEOUT 60)

# The same tests under AddressSanitizer and UBSan, for the parsers that walk outside input.
add_library(core_asan STATIC ${CORE_PURE} ${HOST_FILE_SOURCES} ${FIXTURE_SOURCES} "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
target_include_directories(core_asan PUBLIC "${CMAKE_SOURCE_DIR}")
target_link_libraries(core_asan PUBLIC zydis)
target_compile_options(core_asan PUBLIC -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
target_link_options(core_asan PUBLIC -fsanitize=address,undefined)
add_executable(host_tests_asan ${HOST_TEST_SOURCES})
target_link_libraries(host_tests_asan PRIVATE core_asan GTest::gtest_main GTest::gmock)
add_test(NAME host_tests_under_sanitizers COMMAND host_tests_asan)

file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/*.cpp")
if(BENCH_SOURCES AND benchmark_FOUND)
  add_executable(benchmarks ${BENCH_SOURCES})
  target_link_libraries(benchmarks PRIVATE fixtures core benchmark::benchmark_main)
endif()

# The picture tools: draw the wheel and the settings menu, and the effects' geometry, into PNG files
# under docs/pictures (run by hand: build/host/hub_pictures docs/pictures, and the same for
# build/host/effect_pictures).
find_package(PNG QUIET)
if(PNG_FOUND)
  add_executable(hub_pictures "${CMAKE_SOURCE_DIR}/tools/hub-pictures/HubPictures.cpp")
  target_link_libraries(hub_pictures PRIVATE fixtures core PNG::PNG)
  add_executable(effect_pictures "${CMAKE_SOURCE_DIR}/tools/effect-pictures/EffectPictures.cpp")
  target_link_libraries(effect_pictures PRIVATE fixtures core PNG::PNG)
endif()
