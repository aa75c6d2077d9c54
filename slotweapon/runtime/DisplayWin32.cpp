// What the player sees of the weapon: its model lent to the game's draw of CJ's hand, its icon's
// raster lent to the stock HUD icon, and its ammunition line on the HUD.

#include <cstring>

#include "game/FieldAccess.h"
#include "game/Font.h"
#include "game/GameState.h"
#include "game/StockIcon.h"
#include "slotweapon/presentation/HudAmmo.h"
#include "slotweapon/runtime/Runtime.h"
#include "slotweapon/runtime/RuntimeText.h"

namespace SLOTWEAPON_NAMESPACE {

bool Runtime::WeaponDrawApplies(game::CPed* ped, bool needCarrierType) const {
    const std::uint8_t current = game::ByteAt(ped, game::ped::kActiveWeaponSlot);
    if (current != kProfile.carrierSlot) return false;
    return !needCarrierType || CarrierSlotOf(ped)->type == kProfile.carrierWeaponType;
}

namespace {

// Lends the displayed model (and, for VorthenGun, the carry pose) to one draw of the game. The
// ped's words and bones are put back however the draw ends, so the game never keeps our clump in
// the ped or a posed skeleton.
class LentModel {
public:
    LentModel(Runtime& rt, game::CPed* ped) : rt_(rt), ped_(ped) {
        rt_.parts.BeforeWeaponDraw(rt_, ped_);
        savedModel_ = game::FieldAt<game::RpClump*>(ped_, game::ped::kWeaponModel);
        savedAux_ = game::FieldAt<std::uint32_t>(ped_, game::ped::kWeaponModelAux);
        game::FieldAt<game::RpClump*>(ped_, game::ped::kWeaponModel) = rt_.SelectDisplayModel();
        if (kProfile.swapsWeaponModelAux) game::FieldAt<std::uint32_t>(ped_, game::ped::kWeaponModelAux) = 0;
    }
    LentModel(const LentModel&) = delete;
    LentModel& operator=(const LentModel&) = delete;
    ~LentModel() {
        game::FieldAt<game::RpClump*>(ped_, game::ped::kWeaponModel) = savedModel_;
        if (kProfile.swapsWeaponModelAux) game::FieldAt<std::uint32_t>(ped_, game::ped::kWeaponModelAux) = savedAux_;
        rt_.parts.AfterWeaponDraw(rt_);
    }

private:
    Runtime& rt_;
    game::CPed* ped_;
    game::RpClump* savedModel_ = nullptr;
    std::uint32_t savedAux_ = 0;
};

}  // namespace

// The game's draw of the player's weapon in the hand, with our model lent for the call.
std::uint32_t DrawPlayerWeapon(Runtime& rt, kit::OriginalCall<std::uint32_t> callGame) {
    game::CPed* ped = rt.carrier;
    if (!rt.active || rt.modelClump == nullptr || !rt.IsCarrierValid() || rt.IsPlayBlockedFor(ped) ||
        !rt.WeaponDrawApplies(ped, kProfile.playerDrawNeedsCarrierType) ||
        game::FieldAt<game::RpClump*>(ped, game::ped::kWeaponModel) == nullptr) {
        return callGame();
    }
    const LentModel lent(rt, ped);
    return callGame();
}

// The game's draw of a ped: the same lending, scoped to the carrier's own draw.
std::uint32_t DrawPed(Runtime& rt, game::CPed* ped, kit::OriginalCall<std::uint32_t> callGame) {
    if (ped == nullptr || ped != rt.carrier || !rt.active || rt.modelClump == nullptr || !rt.IsCarrierValid() ||
        rt.IsPlayBlockedFor(ped) || !rt.WeaponDrawApplies(ped, true) ||
        game::FieldAt<game::RpClump*>(ped, game::ped::kWeaponModel) == nullptr) {
        return callGame();
    }
    std::uint32_t result = 0;
    {
        const LentModel lent(rt, ped);
        result = callGame();
        rt.parts.OnPedRenderDrawn(rt);
    }
    if (!rt.pedRenderSeen) {
        rt.pedRenderSeen = 1;
        rt.Log("%s", slotweapon::kScopedRenderLine);
    }
    return result;
}

game::RpAtomic* GAME_CDECL RenderCustomModelAtomic(game::RpAtomic* atomic) {
    game::RpAtomic* result = game::AtomicDefaultRenderCallBack(atomic);
    Runtime* rt = runtime;
    if (result != nullptr && rt != nullptr && !rt->modelDrawn) {
        rt->modelDrawn = 1;
        const std::int32_t triangles = atomic->geometry != nullptr ? atomic->geometry->numTriangles : 0;
        try {
            rt->Log("%s", slotweapon::ModelRenderedLine(kProfile, triangles).c_str());
        } catch (...) {
        }
    }
    return result;
}

std::uint32_t Runtime::DrawHudIcon(game::CPed* ped, std::int32_t x, std::int32_t y,
                                   kit::OriginalCall<std::uint32_t> callGame) {
    if (!active || ped != carrier || !IsCarrierValid() || iconTexture == nullptr || !WeaponDrawApplies(ped, true)) {
        return callGame();
    }
    game::RwTexture* stock = game::FindStockIconTexture(kProfile.carrierModel);
    game::RwRaster* ours = game::RwTextureGetRaster(iconTexture);
    if (stock != nullptr && ours != nullptr) {
        game::RwRaster* const stockRaster = game::RwTextureGetRaster(stock);
        game::RwTextureSetRaster(stock, ours);
        const std::uint32_t result = callGame();
        // Always given back, also when our raster is the stock one, and before anything that may
        // throw: the stock texture must never keep our raster.
        game::RwTextureSetRaster(stock, stockRaster);
        if (!iconDrawLogged) {
            iconDrawLogged = 1;
            Log("%s", slotweapon::IconDrawnLine(kProfile, x, y).c_str());
        }
        return result;
    }
    if (!iconFailureLogged) {
        iconFailureLogged = 1;
        Log("%s", slotweapon::kIconLookupUnavailableLine);
    }
    return callGame();
}

void Runtime::DrawHudAmmo() {
    if (!ready || hubMenuOpen || !active || !IsCarrierValid()) return;
    if (game::ReadGame<std::uint8_t>(game::kFrontEndMenuActive) != 0) return;
    slotweapon::HudLayout layout;
    if (!slotweapon::ComputeHudLayout(game::ReadGame<std::int32_t>(game::kScreenWidth),
                                      game::ReadGame<std::int32_t>(game::kScreenHeight), layout)) {
        return;
    }
    namespace font = game::font;
    font::SetRightAlignedHudText(240);
    font::SetScale(layout.ammoScaleX, layout.ammoScaleY);
    const slotweapon::Colour c = kProfile.hudColour;
    font::SetColor(game::PackRgba(c.r, c.g, c.b, c.a));
    const std::string line = slotweapon::HudAmmoLine(kProfile, ammo);
    font::PrintString(layout.x, layout.ammoY, line.c_str());
    font::SetScale(layout.keysScaleX, layout.keysScaleY);
    font::PrintString(layout.x, layout.keysY, slotweapon::HudKeyLine(kProfile, ammo));
    font::SetEdge(0);
}

}  // namespace SLOTWEAPON_NAMESPACE
