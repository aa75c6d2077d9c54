#pragma once

// RenderWare's engine instance (RwGlobals*) and the open device's function table in it, through
// which render states are read and written and 2D primitives drawn.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/FieldAccess.h"

namespace game {

inline constexpr std::uint32_t kRwEngineInstance = 0xC97B24;  // RwGlobals*
// RwGlobals: the open device (RwDevice) starts at +0x10; in it the render-state setter at +0x10, the
// getter at +0x14 and the 2D primitive call at +0x20.
inline constexpr std::uint32_t kRwGlobalsDevice = 0x10;
inline constexpr std::uint32_t kRwDeviceRenderStateSet = 0x10;
inline constexpr std::uint32_t kRwDeviceRenderStateGet = 0x14;
inline constexpr std::uint32_t kRwDeviceIm2DRenderPrimitive = 0x20;

using RwRenderStateFunction = std::int32_t(GAME_CDECL*)(std::int32_t state, void* value);
using RwIm2DRenderPrimitiveFunction = std::int32_t(GAME_CDECL*)(std::int32_t type, void* vertices,
                                                                std::int32_t count);

// The device table's entry at offset; null while RenderWare is not up.
template <class Fn>
inline Fn RwDeviceFunction(std::uint32_t offset) {
    const std::uintptr_t globals = *reinterpret_cast<const volatile std::uint32_t*>(
        static_cast<std::uintptr_t>(kRwEngineInstance));
    if (globals == 0) return nullptr;
    return FieldAt<Fn>(reinterpret_cast<const void*>(globals), kRwGlobalsDevice + offset);
}

// Render states (RwRenderState) and values.
inline constexpr std::int32_t rwRENDERSTATETEXTURERASTER = 1;
inline constexpr std::int32_t rwRENDERSTATETEXTUREADDRESS = 2;
inline constexpr std::int32_t rwRENDERSTATETEXTUREADDRESSU = 3;
inline constexpr std::int32_t rwRENDERSTATETEXTUREADDRESSV = 4;
inline constexpr std::int32_t rwRENDERSTATEZTESTENABLE = 6;
inline constexpr std::int32_t rwRENDERSTATEZWRITEENABLE = 8;
inline constexpr std::int32_t rwRENDERSTATETEXTUREFILTER = 9;
inline constexpr std::int32_t rwRENDERSTATESRCBLEND = 10;
inline constexpr std::int32_t rwRENDERSTATEDESTBLEND = 11;
inline constexpr std::int32_t rwRENDERSTATEVERTEXALPHAENABLE = 12;
inline constexpr std::int32_t rwRENDERSTATEFOGENABLE = 14;
inline constexpr std::int32_t rwRENDERSTATECULLMODE = 20;
inline constexpr std::uint32_t rwBLENDONE = 2;
inline constexpr std::uint32_t rwBLENDSRCALPHA = 5;
inline constexpr std::uint32_t rwBLENDINVSRCALPHA = 6;
inline constexpr std::uint32_t rwCULLMODECULLNONE = 1;
inline constexpr std::uint32_t rwFILTERLINEAR = 2;
inline constexpr std::uint32_t rwTEXTUREADDRESSCLAMP = 3;
inline constexpr std::int32_t rwPRIMTYPETRILIST = 3;

// RwRenderStateGet: the state's value is written to *value.
inline bool RwRenderStateGet(std::int32_t state, void* value) {
    const auto get = RwDeviceFunction<RwRenderStateFunction>(kRwDeviceRenderStateGet);
    return get != nullptr && get(state, value) != 0;
}
// RwRenderStateSet: the value is passed as the pointer-sized argument itself.
inline bool RwRenderStateSet(std::int32_t state, void* value) {
    const auto set = RwDeviceFunction<RwRenderStateFunction>(kRwDeviceRenderStateSet);
    return set != nullptr && set(state, value) != 0;
}

}  // namespace game
