// The elemental weapons' two draws: the world render from the engine's world callback and the
// frozen-vehicle overlay at HUD time.

#include "game/Physical.h"
#include "game/FieldAccess.h"
#include "game/Ped.h"
#include "ombrix/engine/assets/VardelAtlasGrid.h"
#include "ombrix/engine/render/RenderStateScope.h"
#include "ombrix/engine/vardel/ground/VardelGroundGame.h"
#include "ombrix/engine/vardel/render/VardelFlashQuad.h"
#include "ombrix/engine/vardel/render/VardelParticleFit.h"
#include "ombrix/engine/vardel/render/VardelProjectileLights.h"
#include "ombrix/engine/vardel/render/VardelRender.h"
#include "ombrix/engine/vardel/render/VardelRenderGame.h"
#include "ombrix/engine/vardel/state/VardelEntity.h"

namespace ombrix {

namespace {

// Squared (6400) so that it compares directly with squared distances.
constexpr float kVictimDrawRangeSquared = 80.0f * 80.0f;
constexpr std::uint32_t kTrailTexture = 4;

// Reused by every overlay of every frame; only the game thread draws.
VardelOverlayBatch overlayBatch;

// Keeps the world's view and projection for RenderVictims, which draws later in the frame when the
// device may hold other transforms. The device is read only if at least one victim has a nonzero
// ice alpha. When the read fails, camera.valid stays 0 as Render left it.
void TakeCameraSnapshot(VardelSystem& s, const VardelRenderGame& g, const V3& camera, std::uint32_t now) {
    bool frozen = false;
    for (const VardelVictim& v : s.victims) {
        if (v.header.IceTintAlpha(now) != 0) {
            frozen = true;
            break;
        }
    }
    if (!frozen || !g.readTransforms(s.camera.view, s.camera.projection)) return;
    s.camera.position = camera;
    // RenderVictims compares this with the current count, so a snapshot of an earlier frame is
    // refused.
    s.camera.frame = g.frameCounter();
    s.camera.valid = 1;
}

void TintFrozenPeds(VardelSystem& s, const VardelRenderGame& g, const V3& camera, std::uint32_t now) {
    for (const VardelVictim& v : s.victims) {
        const VardelReactionHeader& h = v.header;
        if (!h.active || h.kind != kVardelIce || h.targetKind != kVardelTargetPed || h.shattered) continue;
        // The reference may outlive its ped; it then resolves to null and the victim is skipped
        // before any field is read.
        void* ped = ResolveVardelEntityRef(v.target);
        if (ped == nullptr || !IsShown(ped) || DistanceSquared(VardelEntityPosition(ped), camera) > kVictimDrawRangeSquared)
            continue;
        game::RpClump* clump = VardelGameTable().clump(ped);
        if (clump == nullptr || (game::ByteAt(ped, game::ped::kStateFlags474) & 0x02) != 0) continue;
        const std::uint8_t tint = VardelIceTintAlpha(now, h.startTime);
        // The offset is in place only around this draw, and lifted records whether there is one to
        // take back.
        const bool lifted = ApplyVardelGroundOffset(ped);
        g.forAllAtomics(clump, &RenderIceTintedAtomic, reinterpret_cast<void*>(static_cast<std::uintptr_t>(tint)));
        if (lifted) RestoreVardelGroundOffset(ped);
    }
}

void DrawFlashes(const VardelSystem& s, const V3& camera, std::uint32_t now) {
    for (const VardelFlash& f : s.flashes) {
        if (!f.active) continue;
        // Masked to 0..3 because it indexes the kinds below.
        const std::uint32_t kind = f.kind & 3;
        const std::uint32_t colour = VardelKindColour(kind);
        const VardelQuad q = BuildVardelFlashQuad(f, camera, static_cast<float>(colour >> 24), now);
        // The high byte of the kind's colour goes into the quad builder as the starting alpha; the
        // alpha that comes back replaces it, while the other three bytes stay.
        const std::uint32_t faded = (colour & 0x00FFFFFFu) | static_cast<std::uint32_t>(q.alpha) << 24;
        DrawVardelQuad(q.corners, q.u, q.v, faded, s.kinds[kind].textures[kTrailTexture],
                       VardelAtlasGridFor(kind, kTrailTexture).additive != 0);
    }
}

void DrawParticles(const VardelSystem& s, const V3& right, const V3& up) {
    game::RwIm3DVertex vertices[6];
    for (std::uint32_t kind = 0; kind < kVardelKindCount; ++kind) {
        for (const EffectParticle& p : s.particleRings[kind].particles) {
            // The particle's kind picks one of the texture slots 0 to 4, so larger values must be
            // dropped before the lookup.
            if (!p.active || p.kind >= 5) continue;
            game::RwTexture* texture = s.kinds[kind].textures[p.kind];
            const game::RwRaster* raster = texture != nullptr ? game::RwTextureGetRaster(texture) : nullptr;
            // The fit test reads the raster's width and height, so a particle without a raster
            // cannot go further.
            if (raster == nullptr) continue;
            AtlasFrame frame = ComputeAtlasFrame(p);
            if (!FitVardelParticleFrame(p.atlasColumns, p.atlasRows,
                                        game::FieldValue<std::int32_t>(raster, game::raster::kWidth),
                                        game::FieldValue<std::int32_t>(raster, game::raster::kHeight), frame))
                continue;
            if (!BuildParticleBillboard(p, frame, right, up, true, vertices)) continue;
            DrawVardelTriangles(vertices, 6, texture, p.additive != 0);
        }
    }
}

void AddProjectileLights(const VardelSystem& s, const VardelRenderGame& g, std::uint32_t now) {
    std::uint32_t slots[kVardelMaxPointLights];
    const std::uint32_t n = SelectVardelLitProjectiles(s.projectiles, kVardelProjectileCount, now, slots);
    for (std::uint32_t i = 0; i < n; ++i) {
        const VardelProjectile& p = s.projectiles[slots[i]];
        const auto& c = kVardelKinds[p.kind & 3].colour;
        // Scales colour components to the light's range: 255 becomes 1.0 and 51 becomes 0.2.
        g.addPointLight(p.position, kVardelPointLightRadius, c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f);
    }
}

}  // namespace

// Clears camera.valid before any early return, so a frame that draws nothing here leaves no
// snapshot behind for RenderVictims.
void VardelSystem::Render(std::uint32_t now) {
    camera.valid = 0;
    const VardelRenderGame* g = VardelRenderGameTable();
    V3 position, right, up;
    // The table is tested first because the camera and menu tests call through it; the camera call
    // also fills the three vectors used below.
    if (g == nullptr || !enabled || !g->camera(position, right, up) || g->menuActive()) return;
    TakeCameraSnapshot(*this, *g, position, now);
    const RenderStateScope states(*g->states);
    TintFrozenPeds(*this, *g, position, now);
    // The peds' own drawing may have changed them.
    states.Reapply();
    DrawFlashes(*this, position, now);
    DrawParticles(*this, right, up);
    AddProjectileLights(*this, *g, now);
}

// Relies on Render having run earlier in the same frame and stored a snapshot; without one it
// returns before touching the device.
void VardelSystem::RenderVictims(std::uint32_t now) {
    const VardelRenderGame* g = VardelRenderGameTable();
    if (g == nullptr || !enabled || !camera.valid || camera.frame != g->frameCounter() || g->menuActive()) return;
    // Built only after the table test, since its constructor reads the table. It lives to the end
    // of the function, so every victim is drawn under the overlay's states and the captured ones
    // return once, at the end.
    const OverlayRenderState scope(camera.view, camera.projection);
    if (!scope.valid()) return;
    for (const VardelVictim& v : victims) {
        const std::uint32_t alpha = v.header.IceTintAlpha(now);
        if (alpha == 0) continue;
        void* target = ResolveVardelEntityRef(v.target);
        game::RpClump* clump = target != nullptr ? VardelGameTable().clump(target) : nullptr;
        if (clump == nullptr || !IsShown(target)) continue;
        // The class is tested first so that only vehicles are passed to the vehicle query.
        if (EntityClass(target) == game::entity::kTypeVehicle && VardelGameTable().isVehicleHeldByQuelloth(target))
            continue;
        game::RwFrame* frame = game::RpClumpGetFrame(clump);
        const game::RwMatrix* ltm = frame != nullptr ? g->frameMatrix(frame) : nullptr;
        // The clump's own frame gives the position when it has a matrix; otherwise the entity's
        // position stands in.
        const V3 at = ltm != nullptr ? ltm->pos : VardelEntityPosition(target);
        const float d2 = DistanceSquared(at, camera.position);
        // Written as a negated comparison so that a NaN distance is skipped too, as comparing with
        // NaN yields false.
        if (!(d2 <= kVictimDrawRangeSquared)) continue;
        // Lives on the stack, which is enough because the callbacks run before forAllAtomics
        // returns. The distance stays squared.
        VardelOverlayContext context{VardelOverlayOpacity(g->clumpAlpha(clump), alpha), d2, scope.device(),
                                     camera.position, &overlayBatch};
        g->forAllAtomics(clump, &RenderIceOverlayAtomic, &context);
    }
}

}  // namespace ombrix
