/*
 * Builds a small block of game memory shaped like the engine globals, puts three device function
 * pointers in it and points the engine instance at it. Drawing code that calls through those
 * pointers then lands in the functions here. They share one record, which installing resets and
 * RwDevice() hands out.
 */
#include "tests/gamehost/fakes/FakeRwDevice.h"

#include "game/CallingConventions.h"
#include "game/Overlay2D.h"
#include "game/RwDevice.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"

namespace gamehost {

namespace {

RwDeviceRecord record;

std::int32_t GAME_CDECL StateGet(std::int32_t state, void* value) {
    record.renderStates.push_back("get " + std::to_string(state));
    // An out-of-range state is still logged, but it answers 0 and leaves the caller's value
    // unwritten.
    if (state < 0 || state >= 32) return 0;
    *static_cast<std::uintptr_t*>(value) = record.states[state];
    return 1;
}

std::int32_t GAME_CDECL StateSet(std::int32_t state, void* value) {
    const auto v = reinterpret_cast<std::uintptr_t>(value);
    record.renderStates.push_back("set " + std::to_string(state) + "=" + std::to_string(v));
    if (state < 0 || state >= 32) return 0;
    record.states[state] = v;
    return 1;
}

std::int32_t GAME_CDECL Im2DRenderPrimitive(std::int32_t type, void*, std::int32_t count) {
    // Any other primitive type is logged as -1 in place of its vertex count.
    record.im2DVertexCounts.push_back(type == game::rwPRIMTYPETRILIST ? count : -1);
    return 1;
}

// The members are stored as left, bottom, right, top, so the arguments (1, 2, 3, 4) become {1, 4,
// 3, 2}.
void GAME_THISCALL ConstructRect(game::GameRect* rect, float left, float top, float right, float bottom) {
    *rect = game::GameRect{{left, bottom, right, top}};
}

void GAME_CDECL DrawTexturedRect(const game::GameRect&, const game::GameRgba&) { ++record.texturedRects; }

}  // namespace

void InstallFakeRwDevice() {
    record = RwDeviceRecord{};
    // Each state gets a distinct start value, state 5 being 105, so a state left at zero or at
    // another state's value shows up.
    for (std::int32_t s = 0; s < 32; ++s) record.states[s] = 100u + static_cast<std::uintptr_t>(s);
    auto* device = static_cast<std::uint8_t*>(GameAlloc(0x40)) + game::kRwGlobalsDevice;
    *reinterpret_cast<void**>(device + game::kRwDeviceRenderStateSet) = reinterpret_cast<void*>(&StateSet);
    *reinterpret_cast<void**>(device + game::kRwDeviceRenderStateGet) = reinterpret_cast<void*>(&StateGet);
    *reinterpret_cast<void**>(device + game::kRwDeviceIm2DRenderPrimitive) = reinterpret_cast<void*>(&Im2DRenderPrimitive);
    // The instance must hold the start of the block, so the offset added above comes off again.
    GameValue<std::uint32_t>(game::kRwEngineInstance) = Word(device - game::kRwGlobalsDevice);
    PlaceRoutine(game::kConstructRect, &ConstructRect);
    PlaceRoutine(game::kDrawTexturedRect, &DrawTexturedRect);
}

RwDeviceRecord& RwDevice() { return record; }

bool RenderStatesAsTheyStarted() {
    for (std::int32_t s = 0; s < 32; ++s) {
        if (record.states[s] != 100u + static_cast<std::uintptr_t>(s)) return false;
    }
    return true;
}

}  // namespace gamehost
