# Fuzz build (configure with clang and -DOMBRIX_FUZZ=ON; scripts/run-fuzz does it): a libFuzzer
# target for each reader of the support library, of the engine and of the hub, under AddressSanitizer
# and UBSan, and the program that writes their starting corpora from the test fixture writers.
collect_sources(FUZZ_LIBRARY_PURE FUZZ_LIBRARY_WIN32 weaponlib)
# The engine's own readers: pose clips, muzzle curves and the two victim animations.
set(FUZZ_ENGINE_READERS
    "${CMAKE_SOURCE_DIR}/ombrix/engine/aim/CustomPose.cpp"
    "${CMAKE_SOURCE_DIR}/ombrix/engine/assets/MuzzleCurveFile.cpp"
    "${CMAKE_SOURCE_DIR}/ombrix/engine/assets/PoseClipFile.cpp"
    "${CMAKE_SOURCE_DIR}/ombrix/engine/vardel/state/VardelHitIfp.cpp"
    "${CMAKE_SOURCE_DIR}/ombrix/engine/quelloth/state/QuellothIfp.cpp")
set(FUZZ_FIXTURES
    "${CMAKE_SOURCE_DIR}/tests/fixtures/LxhWriter.cpp"
    "${CMAKE_SOURCE_DIR}/tests/fixtures/LxrWriter.cpp"
    "${CMAKE_SOURCE_DIR}/tests/fixtures/LxvWriter.cpp"
    "${CMAKE_SOURCE_DIR}/tests/fixtures/ReloadIfpWriter.cpp"
    "${CMAKE_SOURCE_DIR}/tests/fixtures/VardelHitIfpWriter.cpp"
    "${CMAKE_SOURCE_DIR}/tests/fixtures/SacWriter.cpp"
    "${CMAKE_SOURCE_DIR}/tests/fixtures/SptWriter.cpp"
    "${CMAKE_SOURCE_DIR}/tests/fixtures/QuellothIfpWriter.cpp"
    "${CMAKE_SOURCE_DIR}/tests/fixtures/WaveFileWriter.cpp"
    "${CMAKE_SOURCE_DIR}/tests/fixtures/TxdWriter.cpp")
# The hub's own parsers: the settings reader and the wheel's texture-dictionary check.
set(FUZZ_HUB_SOURCES
    "${CMAKE_SOURCE_DIR}/ombrix/hub/settings/HubSettings.cpp"
    "${CMAKE_SOURCE_DIR}/ombrix/hub/settings/SettingsFile.cpp"
    "${CMAKE_SOURCE_DIR}/ombrix/hub/wheel/TexDictionaryCheck.cpp")
# Clang 14 cannot evaluate libstdc++ 12's string constructor as a constant; the fuzz targets are
# single programs without start-up order to guard, so the settings file's state drops constinit here.
set_source_files_properties("${CMAKE_SOURCE_DIR}/ombrix/hub/settings/SettingsFile.cpp" PROPERTIES
  COMPILE_DEFINITIONS "constinit=")

add_compile_options(-Wall -Wextra -msse2 -g -O1 -fno-omit-frame-pointer)
set(FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all)

add_library(fuzz_library STATIC ${FUZZ_LIBRARY_PURE} ${FUZZ_ENGINE_READERS} ${FUZZ_HUB_SOURCES} ${FUZZ_FIXTURES}
            "${CMAKE_SOURCE_DIR}/tests/host/support/AssetFileOnHost.cpp")
target_include_directories(fuzz_library PUBLIC "${CMAKE_SOURCE_DIR}")
target_compile_options(fuzz_library PUBLIC ${FUZZ_SANITIZERS} -fsanitize=fuzzer-no-link)
target_link_options(fuzz_library PUBLIC ${FUZZ_SANITIZERS})

file(GLOB FUZZ_TARGET_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/fuzz/*Fuzz.cpp")
set(FUZZ_TARGETS "")
foreach(source IN LISTS FUZZ_TARGET_SOURCES)
  get_filename_component(target "${source}" NAME_WE)
  add_executable(${target} "${source}")
  target_link_libraries(${target} PRIVATE fuzz_library)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  list(APPEND FUZZ_TARGETS ${target})
endforeach()

add_executable(fuzz_seeds "${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzSeeds.cpp")
target_link_libraries(fuzz_seeds PRIVATE fuzz_library)

# The targets' names, one a line, for the runner.
file(WRITE "${CMAKE_BINARY_DIR}/fuzz-targets.txt" "")
foreach(target IN LISTS FUZZ_TARGETS)
  file(APPEND "${CMAKE_BINARY_DIR}/fuzz-targets.txt" "${target}\n")
endforeach()
