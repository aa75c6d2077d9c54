/*
 * Lets the hit animation code work on the game's animation associations through one constant
 * table. Walking, blending, callbacks, time and flag changes go through the shared animation host,
 * while the flags and blend values are read straight from the association's memory by field
 * offset, and the blend values are written back the same way.
 */
#include <cstdint>

#include "game/AnimBlendAssociation.h"
#include "game/FieldAccess.h"
#include "ombrix/engine/vardel/glue/VardelGlue.h"
#include "ombrix/engine/vardel/hitanim/VardelHitAnimationGame.h"
#include "weaponlib/reload/AnimationHost.h"

namespace ombrix {

namespace {

namespace aa = game::anim_association;

const weaponlib::AnimationHost& Host() { return weaponlib::GameAnimationHost(); }

// The inner braces fill the table's list member, whose read entry the ground correction also uses
// to get the blend amount. Entries are matched by position.
const VardelHitAnimationGame kHitAnimationGame = {
    {
        [](game::RpClump* clump) { return Host().firstAssociation(clump); },
        [](game::CAnimBlendAssociation* a) { return Host().nextAssociation(a); },
        [](const game::CAnimBlendAssociation* a) { return Host().readAssociation(a).hierarchy; },
        [](const game::CAnimBlendAssociation* a) { return game::FieldValue<std::uint16_t>(a, aa::kFlags); },
        [](const game::CAnimBlendAssociation* a) {
            VardelAssociationValues v;
            v.speed = game::FieldValue<float>(a, aa::kSpeed);
            v.blendAmount = game::FieldValue<float>(a, aa::kBlendAmount);
            v.blendDelta = game::FieldValue<float>(a, aa::kBlendDelta);
            v.word0E = game::FieldValue<std::uint16_t>(a, aa::kWord0E);
            v.animationId = game::FieldValue<std::int16_t>(a, aa::kAnimationId);
            return v;
        },
        [](game::CAnimBlendAssociation* a, const VardelAssociationValues& v) {
            // Only speed, blend amount and blend delta are written back. The word and the
            // animation id that the reader also fills are ignored here, so changing them in v has
            // no effect.
            game::FieldAt<float>(a, aa::kSpeed) = v.speed;
            game::FieldAt<float>(a, aa::kBlendAmount) = v.blendAmount;
            game::FieldAt<float>(a, aa::kBlendDelta) = v.blendDelta;
        },
    },
    [](game::RpClump* clump, game::CAnimBlendHierarchy* h, std::int32_t flags, float delta) {
        return Host().blendAnimation(clump, h, flags, delta);
    },
    [](game::CAnimBlendAssociation* a, game::AnimationFinishCallback cb, void* data) {
        Host().setFinishCallback(a, cb, data);
    },
    [](const game::CAnimBlendAssociation* a, game::AnimationFinishCallback& cb, void*& data) {
        // One read supplies both values, so the callback and its data belong together and can be
        // handed to the setter above as a pair.
        const weaponlib::AssociationState s = Host().readAssociation(a);
        cb = s.finishCallback;
        data = s.callbackData;
    },
    [](game::CAnimBlendAssociation* a, float seconds) { Host().setCurrentTime(a, seconds); },
    [](game::CAnimBlendAssociation* a, std::uint16_t flags) { Host().setAssociationFlags(a, flags); },
};

}  // namespace

void InstallVardelHitAnimationGame() { SetVardelHitAnimationGame(&kHitAnimationGame); }

}  // namespace ombrix
