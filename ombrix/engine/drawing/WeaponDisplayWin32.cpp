// The weapon in the hand and on the HUD: the displayed model with its motion, the carry-posed draw
// with the model lent to the ped, and the icon's raster lent to the game's stock icon.

#include <cstdio>

#include "game/FieldAccess.h"
#include "game/GameState.h"
#include "game/StockIcon.h"
#include "game/Weapons.h"
#include "ombrix/engine/aim/CarryPosing.h"
#include "ombrix/engine/drawing/DisplayModel.h"
#include "ombrix/engine/drawing/WeaponDisplay.h"
#include "ombrix/engine/services/EngineGame.h"
#include "ombrix/engine/services/EngineState.h"
#include "ombrix/engine/services/WeaponEngine.h"

namespace ombrix {

namespace {

// Lends the displayed model to one draw of the owner: both words go back however the draw ends,
// so the game never keeps our clump in the ped.
class LentModel {
public:
    LentModel(game::CPed* ped, game::RpClump* model)
        : ped_(ped),
          savedModel_(game::FieldAt<game::RpClump*>(ped, game::ped::kWeaponModel)),
          savedAux_(game::FieldAt<std::uint32_t>(ped, game::ped::kWeaponModelAux)) {
        game::FieldAt<game::RpClump*>(ped_, game::ped::kWeaponModel) = model;
        game::FieldAt<std::uint32_t>(ped_, game::ped::kWeaponModelAux) = 0;
    }
    LentModel(const LentModel&) = delete;
    LentModel& operator=(const LentModel&) = delete;
    ~LentModel() {
        game::FieldAt<game::RpClump*>(ped_, game::ped::kWeaponModel) = savedModel_;
        game::FieldAt<std::uint32_t>(ped_, game::ped::kWeaponModelAux) = savedAux_;
    }

private:
    game::CPed* ped_;
    game::RpClump* savedModel_;
    std::uint32_t savedAux_;
};

// Puts the skeleton back as it was before the pose, however the draw ends.
struct RestoredPose {
    weaponlib::CarryPoseBackup& backup;
    ~RestoredPose() { weaponlib::CarryPose::Restore(backup); }
};

// Gives the stock icon its own raster back, however the draw ends.
struct LentRaster {
    game::RwTexture* stock;
    game::RwRaster* saved;
    ~LentRaster() { game::RwTextureSetRaster(stock, saved); }
};

bool HoldsHostSlot(const WeaponRuntime& r) {
    return game::ByteAt(r.owner, game::ped::kActiveWeaponSlot) == r.descriptor->hostSlot;
}

}  // namespace

game::RpClump* WeaponRuntime::SelectDisplayModel() {
    const DisplayChoice choice = ChooseDisplayModel(*this, game::GameClockMs());
    if (choice.fireMotionEnded) fireMotionPlaying = 0;
    weaponlib::WeaponMotion* motion = nullptr;
    switch (choice.model) {
        case DisplayedModel::None:
            return nullptr;
        case DisplayedModel::ActionMotion:
            return actionMotion.clump;  // posed by the presentation
        case DisplayedModel::EquipMotion:
            motion = &equipMotion;
            break;
        case DisplayedModel::FireMotion:
            motion = &fireMotion;
            break;
        case DisplayedModel::AimFireMotion:
            motion = &aimFireMotion;
            break;
        case DisplayedModel::AimMotion:
            motion = &aimMotion;
            break;
        case DisplayedModel::EmptyMotion:
            motion = &emptyMotion;
            break;
        case DisplayedModel::IdleMotion:
            motion = &idleMotion;
            break;
        case DisplayedModel::WeaponClump:
            return weaponClump;
    }
    motion->Apply(choice.timeMs);
    return motion->clump;
}

void RenderWithCarryPose(game::CPed* ped, bool weaponRenderMode, OriginalDrawCall callOriginal, void* context) {
    WeaponRuntime* r = activeWeaponRuntime;
    if (r == nullptr || !r->equipped || !IsLivePlayerPed(r->owner) || (!weaponRenderMode && ped != r->owner) ||
        !HoldsHostSlot(*r) || game::FieldAt<game::RpClump*>(r->owner, game::ped::kWeaponModel) == nullptr) {
        callOriginal(context);
        return;
    }
    const std::uint32_t now = game::GameClockMs();
    game::CEntity* entity = nullptr;
    const game::RwV3d* point = nullptr;
    game::RwV3d lockedPoint{};
    if (AimsWithCarryPose(r->Id())) GameLockedTarget(r->owner, entity, point, lockedPoint);
    AimContext aim{r, entity, point};
    weaponlib::CarryPoseBackup backup;
    PoseCarrier(*r, now, aim, backup);
    const RestoredPose restored{backup};
    {
        const LentModel lent(r->owner, r->SelectDisplayModel());
        callOriginal(context);
        if (!r->poseLogged && backup.owner != nullptr) {
            char line[160];
            std::snprintf(line, sizeof line, "%s: private CJ carry pose applied (slot=%u carrier=%u).",
                          r->descriptor->displayName, r->descriptor->hostSlot, r->descriptor->hostWeaponType);
            r->poseLogged = 1;
            LogEngine(line);
        }
    }
}

void DrawWeaponHudIcon(game::CPed* ped, OriginalDrawCall callOriginal, void* context) {
    WeaponRuntime* r = activeWeaponRuntime;
    game::RwTexture* stock = nullptr;
    game::RwRaster* ours = nullptr;
    if (r != nullptr && r->equipped && ped == r->owner && IsLivePlayerPed(ped) && HoldsHostSlot(*r) &&
        r->iconTexture != nullptr) {
        stock = game::FindStockIconTexture(r->descriptor->modelId);
        ours = game::RwTextureGetRaster(r->iconTexture);
    }
    if (stock == nullptr) {
        callOriginal(context);
        return;
    }
    const LentRaster lent{stock, game::RwTextureGetRaster(stock)};
    game::RwTextureSetRaster(stock, ours);
    callOriginal(context);
}

}  // namespace ombrix
