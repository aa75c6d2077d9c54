# Target build: the three 32-bit .asi modules and the 32-bit Windows test programs run under Wine.
enable_testing()

# Functions only get sections of their own: the PE compiler puts a zero-filled object with a section
# of its own in initialised data, so the engine's large zero-filled state would be stored in the file.
add_compile_options(-Wall -Wextra -msse2 -mfpmath=sse -fno-strict-aliasing -ffunction-sections)
# Every module and test program carries its own runtime: only DLLs that ship with Windows remain;
# of it and of our own code, only the functions reached are kept.
add_link_options(-static -static-libgcc -static-libstdc++ -Wl,--gc-sections)
# -O2 rather than -O3: about a tenth smaller modules, and the per-frame benchmarks of the 32-bit
# build stay within their budgets (the hot loops are vectorised by hand).
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")

# The project's Wine runner (scripts/wine32): runs one PE32 program and passes its exit code on.
set(WINE32_RUN "${CMAKE_SOURCE_DIR}/scripts/wine32/run")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")

# Pure logic plus the product-neutral 32-bit layers (kit, game, weaponlib).
set(PLATFORM_WIN32 "")
foreach(f IN LISTS CORE_WIN32)
  if(f MATCHES "${CMAKE_SOURCE_DIR}/(kit|game|weaponlib)/")
    list(APPEND PLATFORM_WIN32 "${f}")
  endif()
endforeach()
add_library(core STATIC ${CORE_PURE} ${PLATFORM_WIN32})
target_include_directories(core PUBLIC "${CMAKE_SOURCE_DIR}")
target_link_libraries(core PUBLIC zydis)
target_link_libraries(core PUBLIC psapi)

# add_asi_module(NAME PRODUCT_HEADER folder...): one .asi from the slot-weapon framework's 32-bit
# glue, compiled for one product (its header names the product), plus that product's own 32-bit
# files. The module is linked in the build tree with its debug information; dist/ gets a stripped
# copy that points at the debug file kept beside the build.
function(add_asi_module name product_header)
  set(sources "")
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*Win32.cpp")
    list(APPEND sources ${files})
  endforeach()
  add_library(${name} SHARED ${sources} "${CMAKE_SOURCE_DIR}/${ARGV2}/${name}.def")
  target_compile_definitions(${name} PRIVATE "SLOTWEAPON_PRODUCT_HEADER=\"${product_header}\"")
  target_link_libraries(${name} PRIVATE core)
  place_asi_module(${name})
endfunction()

# place_asi_module(NAME): an .asi linked in the build tree with its debug information; dist/ gets a
# stripped copy that points at the debug file kept beside the build.
function(place_asi_module name)
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".asi"
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/modules" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/modules")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${DIST_DIR}"
    COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "$<TARGET_FILE:${name}>" "$<TARGET_FILE:${name}>.debug"
    COMMAND "${CMAKE_OBJCOPY}" --strip-debug --strip-unneeded
            "--add-gnu-debuglink=$<TARGET_FILE:${name}>.debug" "$<TARGET_FILE:${name}>" "${DIST_DIR}/${name}.asi"
    VERBATIM)
endfunction()

add_asi_module(VorthenGun vorthen/VorthenProduct.h vorthen slotweapon)
add_asi_module(Lumvex lumvex/LumvexProduct.h lumvex slotweapon)

# The weapon engine's 32-bit glue: linked into the hub's module, and into the test programs that
# exercise it alone.
file(GLOB_RECURSE ENGINE_WIN32 CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/ombrix/engine/*Win32.cpp")
add_library(ombrix_engine_win32 STATIC ${ENGINE_WIN32})
target_link_libraries(ombrix_engine_win32 PUBLIC core)

# The hub, OmbrixWeapons.asi: its own 32-bit glue over the engine's, one export.
file(GLOB_RECURSE HUB_MODULE_WIN32 CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/ombrix/hub/*Win32.cpp")
add_library(OmbrixWeapons SHARED ${HUB_MODULE_WIN32} "${CMAKE_SOURCE_DIR}/ombrix/hub/OmbrixWeapons.def")
target_link_libraries(OmbrixWeapons PRIVATE ombrix_engine_win32 core)
place_asi_module(OmbrixWeapons)

# dist/OmbrixWeapons/settings.ini: the hub's defaults, written by the hub's own settings writer in a
# small program for the build machine (tools/settings-sample), so that the sample cannot drift from
# what the hub writes.
find_program(HOST_CXX NAMES c++ g++ REQUIRED)
file(GLOB SETTINGS_WRITER_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/ombrix/hub/settings/*.h")
set(SETTINGS_SAMPLE_TOOL "${CMAKE_BINARY_DIR}/build-tools/settings-sample")
set(SETTINGS_SAMPLE "${DIST_DIR}/OmbrixWeapons/settings.ini")
add_custom_command(OUTPUT "${SETTINGS_SAMPLE}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/build-tools" "${DIST_DIR}/OmbrixWeapons"
  COMMAND "${HOST_CXX}" -std=c++20 -O1 "-I${CMAKE_SOURCE_DIR}" -o "${SETTINGS_SAMPLE_TOOL}"
          "${CMAKE_SOURCE_DIR}/tools/settings-sample/SettingsSample.cpp"
          "${CMAKE_SOURCE_DIR}/ombrix/hub/settings/SettingsFile.cpp"
          "${CMAKE_SOURCE_DIR}/ombrix/hub/settings/HubSettings.cpp"
  COMMAND "${SETTINGS_SAMPLE_TOOL}" "${SETTINGS_SAMPLE}"
  DEPENDS "${CMAKE_SOURCE_DIR}/tools/settings-sample/SettingsSample.cpp"
          "${CMAKE_SOURCE_DIR}/ombrix/hub/settings/SettingsFile.cpp"
          "${CMAKE_SOURCE_DIR}/ombrix/hub/settings/HubSettings.cpp" ${SETTINGS_WRITER_SOURCES}
  VERBATIM)
add_custom_target(settings_sample ALL DEPENDS "${SETTINGS_SAMPLE}")

add_custom_target(modules DEPENDS VorthenGun Lumvex OmbrixWeapons settings_sample)

# GoogleTest for the 32-bit test programs, built from Debian's source.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)

add_library(win32_test_main STATIC "${CMAKE_SOURCE_DIR}/tests/win32/support/TestMain.cpp")
target_link_libraries(win32_test_main PUBLIC gtest)

file(GLOB FIXTURE_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/fixtures/*.cpp")
add_library(fixtures STATIC ${FIXTURE_SOURCES} "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
target_link_libraries(fixtures PUBLIC core)

# bench/ as a 32-bit Windows program, when Google Benchmark's source is there.
include(cmake/benchmark.cmake)

# Wine's DLL overrides for every test program: the runner's own (no Mono, no Gecko); the fake
# DirectSound beside the programs (tests/win32/dlls/dsound.cpp) in place of Wine's; and no desktop
# process, which a search for the game's window would start and which crashes under emulation. The
# escaped semicolons keep them in one variable.
set(WINE_TEST_DLL_OVERRIDES "mscoree,mshtml=\\;dsound=n\\;explorer.exe=d")
# Every Windows test program's environment: the game's address range kept free and the DLL choices
# above; a scenario adds its choice of shader compiler.
set(WINE_TEST_ENV "WINEPRELOADRESERVE=400000-1000000;WINEDLLOVERRIDES=${WINE_TEST_DLL_OVERRIDES}")

# Each tests/win32/*.cpp is one test program, linked away from the game image's range so that a
# test can lay out game memory at 0x00400000 itself.
file(GLOB WIN32_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/win32/*.cpp")
foreach(src IN LISTS WIN32_TEST_SOURCES)
  get_filename_component(name "${src}" NAME_WE)
  add_executable(${name} "${src}")
  target_link_libraries(${name} PRIVATE fixtures core win32_test_main)
  if(name MATCHES "^WeaponEngine")
    target_link_libraries(${name} PRIVATE ombrix_engine_win32)
  endif()
  target_link_options(${name} PRIVATE -Wl,--image-base,0x10000000)
  add_test(NAME ${name} COMMAND "${WINE32_RUN}" "$<TARGET_FILE:${name}>")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${WINE_TEST_ENV}"
                       TIMEOUT 600)
endforeach()

# The pressure wave's Direct3D side, tested on its own against a recording device and a recording
# shader compiler that lives in a folder of its own and is loaded by its path.
target_sources(PressureWaveDrawTest PRIVATE "${CMAKE_SOURCE_DIR}/vorthen/effects/PressureWaveWin32.cpp")
add_library(RecordingShaderCompiler SHARED "${CMAKE_SOURCE_DIR}/tests/win32/shader/RecordingShaderCompiler.cpp"
  "${CMAKE_SOURCE_DIR}/tests/win32/shader/RecordingShaderCompiler.def")
set_target_properties(RecordingShaderCompiler PROPERTIES PREFIX "" OUTPUT_NAME "d3dcompiler_47"
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/win32-shader-compiler")
target_include_directories(RecordingShaderCompiler PRIVATE "${CMAKE_SOURCE_DIR}")
add_dependencies(PressureWaveDrawTest RecordingShaderCompiler)
string(REPLACE "/" "\\\\" SHADER_COMPILER_WINDOWS "Z:${CMAKE_BINARY_DIR}/win32-shader-compiler/d3dcompiler_47.dll")
target_compile_definitions(PressureWaveDrawTest PRIVATE "RECORDING_SHADER_COMPILER=L\"${SHADER_COMPILER_WINDOWS}\"")
set_tests_properties(PressureWaveDrawTest PROPERTIES
  ENVIRONMENT "${WINE_TEST_ENV}\\;d3dcompiler_47=n,b")

# The slot-weapon framework's detours, compiled for a product whose parts throw on command.
target_sources(SlotWeaponDetoursTest PRIVATE "${CMAKE_SOURCE_DIR}/slotweapon/runtime/DetoursWin32.cpp")
target_compile_definitions(SlotWeaponDetoursTest PRIVATE
  "SLOTWEAPON_PRODUCT_HEADER=\"tests/win32/support/ScriptedPartsProduct.h\"")

# The hub's drawing and settings glue, for the Windows test programs that exercise it alone.
set(HUB_WIN32 "")
foreach(f IN LISTS CORE_WIN32)
  if(f MATCHES "${CMAKE_SOURCE_DIR}/ombrix/hub/(settings|overlay|wheel|menu)/")
    list(APPEND HUB_WIN32 "${f}")
  endif()
endforeach()
add_library(ombrix_hub_win32 STATIC ${HUB_WIN32} "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
target_link_libraries(ombrix_hub_win32 PUBLIC core)
foreach(t IN ITEMS HubSettingsFileTest HubOverlayTest)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE ombrix_hub_win32)
  endif()
endforeach()

# Small DLLs that tests load as stand-ins for other modules (tests/win32/dlls/NAME.cpp -> NAME.dll).
file(GLOB WIN32_TEST_DLLS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/win32/dlls/*.cpp")
foreach(src IN LISTS WIN32_TEST_DLLS)
  get_filename_component(name "${src}" NAME_WE)
  add_library(${name} SHARED "${src}")
  target_link_libraries(${name} PRIVATE core)
  set_target_properties(${name} PROPERTIES PREFIX "")
  # A NAME.def beside the source names exports by ordinal.
  if(EXISTS "${CMAKE_SOURCE_DIR}/tests/win32/dlls/${name}.def")
    target_sources(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests/win32/dlls/${name}.def")
  endif()
  foreach(t IN LISTS WIN32_TEST_SOURCES)
    get_filename_component(tn "${t}" NAME_WE)
    add_dependencies(${tn} ${name})
  endforeach()
endforeach()

# The weapon stand-in and its impostor at one fixed base: once the first is unloaded, the second
# loads where it was.
foreach(name IN ITEMS WeaponStandInModule WeaponImpostorModule)
  target_link_options(${name} PRIVATE -Wl,--image-base,0x6A000000 -Wl,--disable-dynamicbase)
endforeach()
# The hub's binding of weapon modules, compiled into the test program that binds the stand-in.
target_sources(ModuleBindingTest PRIVATE "${CMAKE_SOURCE_DIR}/ombrix/hub/selection/SelectionWin32.cpp")

if(EXISTS "${CMAKE_SOURCE_DIR}/tests/gamehost/CMakeLists.txt")
  add_subdirectory(tests/gamehost)
endif()

add_test(NAME ModulesImportOnlyWindowsDlls
         COMMAND "${CMAKE_SOURCE_DIR}/tests/scripts/check-module-imports"
                 "${DIST_DIR}/VorthenGun.asi" "${DIST_DIR}/Lumvex.asi" "${DIST_DIR}/OmbrixWeapons.asi")
add_test(NAME ModulesExportOnlyTheirInterface
         COMMAND "${CMAKE_SOURCE_DIR}/tests/scripts/check-module-exports"
                 "OmbrixWeapon_GetStateV1 OmbrixWeapon_EquipV1 OmbrixWeapon_HolsterV1 OmbrixWeapon_MenuV1 OmbrixWeapon_SettingsV1"
                 "${DIST_DIR}/VorthenGun.asi" "${DIST_DIR}/Lumvex.asi")
add_test(NAME ModulesStayWithinTheirSizes
         COMMAND "${CMAKE_SOURCE_DIR}/tests/scripts/check-module-size"
                 1300000 "${DIST_DIR}/OmbrixWeapons.asi" 1300000 "${DIST_DIR}/VorthenGun.asi"
                 900000 "${DIST_DIR}/Lumvex.asi")
add_test(NAME HubExportsOnlyItsSelection
         COMMAND "${CMAKE_SOURCE_DIR}/tests/scripts/check-module-exports" "OmbrixWeapons_SelectV1"
                 "${DIST_DIR}/OmbrixWeapons.asi")
