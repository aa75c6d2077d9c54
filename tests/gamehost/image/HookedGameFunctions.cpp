/*
 * Finishes four hooked game routines in C++, entered by a jump from the image's code bytes with
 * ECX and the stack as they were at entry. Each tail therefore returns straight to the routine's
 * caller, so its calling convention and parameters must match that routine's. What the tails see
 * gathers in one shared record.
 */
#include "tests/gamehost/image/HookedGameFunctions.h"

#include <cstring>

#include "game/CallingConventions.h"
#include "game/RenderWare.h"
#include "tests/gamehost/fakes/FakeSkin.h"
#include "tests/gamehost/fakes/FakeWeapons.h"
#include "tests/gamehost/fakes/ModelTable.h"
#include "tests/gamehost/image/GameData.h"
#include "tests/gamehost/image/GameImage.h"

namespace gamehost {

namespace {

// Nothing here empties this, so entries pile up across calls until a caller clears them through
// Sightings().
GameFunctionSightings sightings;

std::uint32_t Marker() { return GameValue<std::uint32_t>(kWeaponMarkerAddress); }

// Notes the result where CallHookedFunctions reads it, as the image's own functions do.
std::uint32_t Noted(std::uint32_t result) { return GameValue<std::uint32_t>(kHookedResult) = result; }

void* HandModel(game::CPed* ped) { return PedField<void*>(ped, game::ped::kWeaponModel); }

std::uint32_t GAME_THISCALL Save(game::CPed* ped) {
    // CallHookedFunctions passes plain numbers as the ped, which must not be dereferenced; 0x6000
    // still yields 0x6002.
    if (IsPoolPed(ped)) {
        SavedInventory saved{};
        // One copy takes all 13 slots, which relies on them lying back to back from slot 0.
        std::memcpy(saved.slots.data(), game::PedWeaponSlot(ped, 0), sizeof saved.slots);
        saved.currentSlot = CurrentSlot(ped);
        sightings.saves.push_back(saved);
    }
    return Noted(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(ped)) + 2);
}

std::uint32_t GAME_THISCALL PedRender(game::CPed* ped) {
    if (IsPoolPed(ped)) {
        sightings.handModelsAtPedRender.push_back(HandModel(ped));
        std::vector<std::uint8_t> matrices = SkinMatrixBytes(PedClump(ped));
        // Skipped when empty, so an index here need not match one in handModelsAtPedRender.
        if (!matrices.empty()) sightings.skinMatricesAtPedRender.push_back(std::move(matrices));
    }
    return Noted(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(ped)) + 1);
}

std::uint32_t GAME_CDECL WeaponRender() {
    if (IsPoolPed(PlayerPed())) sightings.handModelsAtWeaponRender.push_back(HandModel(PlayerPed()));
    return Noted(Marker());
}

std::uint32_t GAME_CDECL WeaponIcon(game::CPed* ped, std::uint32_t x, std::uint32_t, float) {
    if (IsPoolPed(ped)) {
        const std::uint32_t type = PedSlot(ped, CurrentSlot(ped)).type;
        game::RwTexture* icon = StockIcon(game::WeaponInfoModel(WeaponInfoAt(type, 1)));
        // A missing icon is noted as null, so the entry count still matches the calls with a pool
        // ped.
        sightings.iconRastersAtHud.push_back(icon ? game::RwTextureGetRaster(icon) : nullptr);
    }
    // With marker 0x1234, ped 0x70 and x 8 this gives 0x12AC.
    return Noted(Marker() + static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(ped)) + x);
}

}  // namespace

GameFunctionSightings& Sightings() { return sightings; }

const void* SaveTail() { return reinterpret_cast<const void*>(&Save); }
const void* PedRenderTail() { return reinterpret_cast<const void*>(&PedRender); }
const void* WeaponRenderTail() { return reinterpret_cast<const void*>(&WeaponRender); }
const void* WeaponIconTail() { return reinterpret_cast<const void*>(&WeaponIcon); }

}  // namespace gamehost
