/*
 * Gives the engine a fixed aiming picture, so that where a shot starts and points can be worked
 * out by hand from two constants. The fakes record their inputs and then answer from kCameraSource
 * and kRightHand alone, keeping no state between calls.
 */
#include "tests/gamehost/fakes/FakeCamera.h"

#include "game/CallingConventions.h"
#include "game/Camera.h"
#include "game/Ped.h"
#include "game/WorldQueries.h"
#include "tests/gamehost/image/FakeRoutine.h"

namespace gamehost {

namespace {

// The source passed in is recorded but does not affect the answer. A range of 100 gives the target
// {0, 96, 2}.
void GAME_THISCALL Find3rdPersonCamTargetVector(game::CCamera* camera, float range, game::RwV3d source,
                                                game::RwV3d* cameraSource, game::RwV3d* target) {
    RecordCall(kFind3rdPersonCamTargetVector, {Word(camera), Word(range), Word(source.x), Word(source.y), Word(source.z)});
    if (cameraSource != nullptr) *cameraSource = kCameraSource;
    if (target != nullptr) *target = {kCameraSource.x, kCameraSource.y + range, kCameraSource.z};
}

// The out parameter is read as an offset first and then overwritten with the position: {0, 0.5, 0}
// comes back as {0.3, 1.0, 1.4}.
void GAME_THISCALL GetBonePosition(game::CPed* ped, game::RwV3d* out, std::uint32_t bone, bool updateSkin) {
    RecordCall(kGetBonePosition, {Word(ped), bone, Word(updateSkin)});
    // The hand's frame is a pure translation to kRightHand: an offset comes back beside the hand.
    if (out != nullptr) *out = {kRightHand.x + out->x, kRightHand.y + out->y, kRightHand.z + out->z};
}

// The hit point and entity are left unwritten, so a caller may use them only after a true result.
bool GAME_CDECL ProcessLineOfSight(const game::RwV3d* from, const game::RwV3d* to, game::ColPoint*,
                                   game::CEntity**, bool, bool, bool, bool, bool, bool, bool, bool) {
    RecordCall(kProcessLineOfSight, {Word(from->x), Word(from->y), Word(from->z), Word(to->x), Word(to->y), Word(to->z)});
    return false;
}

}  // namespace

void InstallFakeCamera() {
    PlaceRoutine(kFind3rdPersonCamTargetVector, &Find3rdPersonCamTargetVector);
    PlaceRoutine(kGetBonePosition, &GetBonePosition);
    PlaceRoutine(kProcessLineOfSight, &ProcessLineOfSight);
}

}  // namespace gamehost
