# Zydis's decoder, built from Debian's unpacked source package (scripts/install-deps) with Zycore's
# headers from libzycore-dev. Only the decoder is needed: no formatter, no encoder, and no AVX-512 or
# Knights Corner tables, since the game's code and the hook sites hold neither.
if(NOT EXISTS "${ZYDIS_SOURCE_DIR}/src/Decoder.c")
  message(FATAL_ERROR "Zydis source not found in ${ZYDIS_SOURCE_DIR}; run scripts/install-deps")
endif()
if(NOT EXISTS "/usr/include/Zycore/Zycore.h")
  message(FATAL_ERROR "Zycore headers not found; install libzycore-dev")
endif()

# The cross compiler must not see the host's /usr/include, so Zycore's headers are reached
# through a folder that holds only them.
set(ZYCORE_INCLUDE_DIR "${CMAKE_BINARY_DIR}/zycore-include")
file(MAKE_DIRECTORY "${ZYCORE_INCLUDE_DIR}")
file(CREATE_LINK "/usr/include/Zycore" "${ZYCORE_INCLUDE_DIR}/Zycore" SYMBOLIC)

add_library(zydis STATIC
  ${ZYDIS_SOURCE_DIR}/src/Decoder.c
  ${ZYDIS_SOURCE_DIR}/src/DecoderData.c
  ${ZYDIS_SOURCE_DIR}/src/MetaInfo.c
  ${ZYDIS_SOURCE_DIR}/src/Mnemonic.c
  ${ZYDIS_SOURCE_DIR}/src/Register.c
  ${ZYDIS_SOURCE_DIR}/src/SharedData.c
  ${ZYDIS_SOURCE_DIR}/src/String.c
  ${ZYDIS_SOURCE_DIR}/src/Utils.c
  ${ZYDIS_SOURCE_DIR}/src/Zydis.c)
target_include_directories(zydis SYSTEM PUBLIC "${ZYDIS_SOURCE_DIR}/include" "${ZYCORE_INCLUDE_DIR}")
target_include_directories(zydis PRIVATE "${ZYDIS_SOURCE_DIR}/src")
target_compile_definitions(zydis PUBLIC ZYDIS_STATIC_BUILD ZYCORE_STATIC_BUILD
  ZYDIS_DISABLE_ENCODER ZYDIS_DISABLE_FORMATTER ZYDIS_DISABLE_AVX512 ZYDIS_DISABLE_KNC)
set_target_properties(zydis PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(zydis PRIVATE -w)
