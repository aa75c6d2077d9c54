// Draws the geometry of the weapons' effects, as their real geometry functions build it, in a plain
// orthographic view and writes PNG files, so people can look at the shapes:
//
//   build/host/effect_pictures docs/pictures
//
// Triangles are filled flat with their vertex colours and alpha (additive where the game blends
// them additively) over a dark background; outlines and the few context lines (a car's box, a wall)
// are drawn one pixel wide. Textures are not applied: what shows is the geometry and its colours.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/Im3D.h"
#include "game/RenderWare.h"
#include "lumvex/effects/EffectGeometry.h"
#include "lumvex/fire/ShotEffects.h"
#include "lumvex/fire/ShotStep.h"
#include "ombrix/engine/assets/VardelAtlasGrid.h"
#include "ombrix/engine/drawing/WorldDrawing.h"
#include "ombrix/engine/runtime/WeaponRuntime.h"
#include "ombrix/engine/shots/MarkIIProjectiles.h"
#include "ombrix/engine/shots/ShotTracers.h"
#include "ombrix/engine/vardel/electric/VardelSparkArcs.h"
#include "ombrix/engine/vardel/render/VardelFlashQuad.h"
#include "ombrix/engine/vardel/state/VardelKinds.h"
#include "tests/fixtures/FakeAnimationGame.h"
#include "tests/fixtures/FakeShotWorld.h"
#include "tools/pictures/PictureCanvas.h"
#include "vorthen/effects/PressureWave.h"

namespace {

using pictures::Canvas;
using pictures::Rgba;
using lumvex::operator+;
using lumvex::operator-;
using lumvex::operator*;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
const Rgba kBackground{0.07f, 0.075f, 0.09f, 1.0f};
const Rgba kContext{0.55f, 0.57f, 0.62f, 0.8f};

struct P3 {
    float x, y, z;
};
template <class V>
P3 ToP3(const V& v) {
    return {v.x, v.y, v.z};
}
P3 Minus(const P3& a, const P3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float DotP(const P3& a, const P3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// An orthographic camera turned by yaw about z and tilted down by pitch, looking at a centre; the
// effects that face the camera are given a camera point far back along the view.
struct View {
    P3 centre;
    float pixelsPerUnit;
    P3 right, up, forward;

    View(P3 c, float scale, float yawDegrees, float pitchDegrees) : centre(c), pixelsPerUnit(scale) {
        const float yaw = yawDegrees * 3.14159265f / 180.0f, pitch = pitchDegrees * 3.14159265f / 180.0f;
        forward = {std::cos(pitch) * std::sin(yaw), std::cos(pitch) * std::cos(yaw), -std::sin(pitch)};
        right = {std::cos(yaw), -std::sin(yaw), 0.0f};
        up = {std::sin(pitch) * std::sin(yaw), std::sin(pitch) * std::cos(yaw), std::cos(pitch)};
    }
    P3 Camera() const { return {centre.x - forward.x * 200, centre.y - forward.y * 200, centre.z - forward.z * 200}; }
    void Project(const P3& p, float& sx, float& sy) const {
        const P3 d = Minus(p, centre);
        sx = kWidth / 2.0f + DotP(d, right) * pixelsPerUnit;
        sy = kHeight / 2.0f - DotP(d, up) * pixelsPerUnit;
    }
};

void FillWorldTriangle(Canvas& canvas, const View& view, const P3 (&p)[3], const Rgba (&c)[3], bool additive) {
    float x[3], y[3];
    for (int i = 0; i < 3; ++i) view.Project(p[i], x[i], y[i]);
    pictures::FillTriangle(canvas, x, y, c, additive);
}

void FillVertices(Canvas& canvas, const View& view, const game::RwIm3DVertex* v, std::size_t count, bool additive) {
    for (std::size_t i = 0; i + 2 < count; i += 3) {
        const P3 p[3] = {ToP3(v[i]), ToP3(v[i + 1]), ToP3(v[i + 2])};
        const Rgba c[3] = {pictures::FromArgb(v[i].colour), pictures::FromArgb(v[i + 1].colour),
                           pictures::FromArgb(v[i + 2].colour)};
        FillWorldTriangle(canvas, view, p, c, additive);
    }
}

void Line(Canvas& canvas, const View& view, const P3& a, const P3& b, const Rgba& colour) {
    float x0, y0, x1, y1;
    view.Project(a, x0, y0);
    view.Project(b, x1, y1);
    pictures::DrawLine(canvas, x0, y0, x1, y1, colour);
}

// A box's twelve edges around a centre with half sizes.
void Box(Canvas& canvas, const View& view, const P3& c, const P3& h, const Rgba& colour) {
    auto corner = [&](int i) {
        return P3{c.x + ((i & 1) ? h.x : -h.x), c.y + ((i & 2) ? h.y : -h.y), c.z + ((i & 4) ? h.z : -h.z)};
    };
    for (int i = 0; i < 8; ++i) {
        for (int bit : {1, 2, 4}) {
            if (!(i & bit)) Line(canvas, view, corner(i), corner(i | bit), colour);
        }
    }
}

// A wall's outline in the plane at x, around the y and z axes.
void WallOutline(Canvas& canvas, const View& view, float x, float halfY, float halfZ) {
    const P3 corners[4] = {{x, -halfY, -halfZ}, {x, halfY, -halfZ}, {x, halfY, halfZ}, {x, -halfY, halfZ}};
    for (int i = 0; i < 4; ++i) Line(canvas, view, corners[i], corners[(i + 1) % 4], kContext);
}

bool Save(const Canvas& canvas, const std::string& path) {
    const bool ok = pictures::WritePng(canvas, path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
    return ok;
}

// The game's RGBA packing (red in the low byte), as the elemental kinds' colours are kept.
Rgba FromRwRgba(std::uint32_t rgba) {
    return {(rgba & 0xFF) / 255.0f, ((rgba >> 8) & 0xFF) / 255.0f, ((rgba >> 16) & 0xFF) / 255.0f,
            ((rgba >> 24) & 0xFF) / 255.0f};
}

// One elemental flash drawn as the game draws it: the kind's colour with the quad's faded alpha,
// blended as the kind's trail texture is.
void DrawVardelFlash(Canvas& canvas, const View& view, const ombrix::VardelFlash& flash, std::uint32_t now) {
    constexpr std::uint32_t kTrailTexture = 4;
    const std::uint32_t kind = flash.kind & 3;
    const std::uint32_t colour = ombrix::VardelKindColour(kind);
    const P3 camera = view.Camera();
    const ombrix::VardelQuad q =
        ombrix::BuildVardelFlashQuad(flash, {camera.x, camera.y, camera.z}, static_cast<float>(colour >> 24), now);
    Rgba c = FromRwRgba(colour);
    c.a = q.alpha / 255.0f;
    const bool additive = ombrix::VardelAtlasGridFor(kind, kTrailTexture).additive != 0;
    const P3 corners[4] = {ToP3(q.corners[0]), ToP3(q.corners[1]), ToP3(q.corners[2]), ToP3(q.corners[3])};
    FillWorldTriangle(canvas, view, {corners[0], corners[1], corners[2]}, {c, c, c}, additive);
    FillWorldTriangle(canvas, view, {corners[0], corners[2], corners[3]}, {c, c, c}, additive);
}

// The four elemental weapons' flashes: a fire and an ice projectile's trail of per-frame ribbons
// (each fading over its 140 ms), a lightning bolt's ribbon and the wind's wide sweep, one row each.
bool ElementalFlashes(const std::string& folder) {
    Canvas canvas(kWidth, kHeight, kBackground);
    const View view({0.0f, 0.0f, 0.0f}, 95.0f, 0.0f, 0.0f);
    const std::uint32_t now = 10000;
    struct Row {
        std::uint32_t kind;
        float z;
        float width;
        std::uint32_t durationMs;
        int segments;  // one per frame; 1: a single ribbon
    };
    const Row rows[] = {{ombrix::kVardelFire, 2.1f, 0.07f, 140, 9},
                        {ombrix::kVardelIce, 0.7f, 0.045f, 140, 9},
                        {ombrix::kVardelLightning, -0.7f, 0.035f, 110, 1},
                        {ombrix::kVardelWind, -2.1f, 0.42f, 220, 1}};
    for (const Row& row : rows) {
        const float left = -3.6f, right = 3.6f;
        const float step = (right - left) / static_cast<float>(row.segments);
        for (int i = 0; i < row.segments; ++i) {
            ombrix::VardelFlash f;
            f.active = 1;
            f.kind = row.kind;
            // The projectile is at the right end: the segments further back are older.
            f.from = {right - step * static_cast<float>(i + 1), 0.0f, row.z};
            f.to = {right - step * static_cast<float>(i), 0.0f, row.z};
            f.durationMs = row.durationMs;
            f.startMs = now - static_cast<std::uint32_t>(16 * i);
            f.width = row.width;
            DrawVardelFlash(canvas, view, f, now);
        }
    }
    return Save(canvas, folder + "/effect-elemental-flashes.png");
}

// The sparks over a car that lightning disabled, while the disable is fresh: three jittered arcs
// around the car's box, each segment a lightning ribbon, and the hot spark's spot.
bool LightningSparks(const std::string& folder) {
    Canvas canvas(kWidth, kHeight, kBackground);
    const View view({0.0f, 0.0f, 0.3f}, 105.0f, 35.0f, 25.0f);
    const ombrix::V3 centre{0.0f, 0.0f, 0.2f}, half{1.05f, 2.4f, 0.75f};
    Box(canvas, view, ToP3(centre), ToP3(half), kContext);
    const std::uint32_t t = 52000;
    const ombrix::VardelSparkArcs arcs = ombrix::ComputeVardelSparkArcs(centre, half, t, true);
    const auto lifeMs = static_cast<std::uint32_t>(arcs.life * 1000.0f + 0.5f);
    for (std::uint32_t a = 0; a < arcs.arcs; ++a) {
        for (std::uint32_t i = 0; i + 1 < arcs.points; ++i) {
            ombrix::VardelFlash f;
            f.active = 1;
            f.kind = ombrix::kVardelLightning;
            f.from = arcs.point[a][i];
            f.to = arcs.point[a][i + 1];
            f.startMs = t;
            f.durationMs = lifeMs;
            f.width = arcs.width;
            DrawVardelFlash(canvas, view, f, t);
            Line(canvas, view, ToP3(f.from), ToP3(f.to), {1.0f, 1.0f, 1.0f, 0.6f});
        }
    }
    const P3 spark = ToP3(arcs.particle);
    for (float d : {-0.08f, 0.08f}) {
        Line(canvas, view, {spark.x + d, spark.y, spark.z}, {spark.x - d, spark.y, spark.z}, {1, 1, 1, 1});
        Line(canvas, view, {spark.x, spark.y, spark.z + d}, {spark.x, spark.y, spark.z - d}, {1, 1, 1, 1});
    }
    return Save(canvas, folder + "/effect-lightning-sparks.png");
}

// Particle kinds' stand-in rasters start here, to tell sprites from ribbons.
constexpr std::uintptr_t kSpriteRasterBase = 100;

// A renderer that keeps what the world drawing hands it and fills it into the canvas. A sprite's
// texture fades towards its square's edges, so a sprite is filled at a third of its opacity and
// outlined, where a ribbon is filled as it stands.
struct CanvasRenderer {
    Canvas* canvas;
    const View* view;
    bool additive = true;
    std::uintptr_t raster = 0;
    std::vector<game::RwIm3DVertex> vertices;

    // The device's render states carry no context: they reach the renderer made last.
    static inline CanvasRenderer* current = nullptr;
    static constexpr ombrix::RenderStateAccess kStates{
        [](std::int32_t, std::uint32_t& value) {
            value = 0;
            return true;
        },
        [](std::int32_t state, std::uintptr_t value) {
            if (state == game::rwRENDERSTATEDESTBLEND) current->additive = value == game::rwBLENDONE;
            if (state == game::rwRENDERSTATETEXTURERASTER) current->raster = value;
        }};

    ombrix::WorldRenderer Renderer() {
        current = this;
        ombrix::WorldRenderer r;
        r.context = this;
        r.states = &kStates;
        r.transform = [](void* self, game::RwIm3DVertex* v, std::uint32_t count, std::uint32_t) {
            static_cast<CanvasRenderer*>(self)->vertices.assign(v, v + count);
            return true;
        };
        r.renderTriangles = [](void* self) { static_cast<CanvasRenderer*>(self)->Fill(); };
        r.end = [](void*) {};
        r.corona = [](void*, std::uint32_t, const game::RwV3d&) {};
        r.pointLight = [](void*, const game::RwV3d&) {};
        return r;
    }
    void Fill() {
        if (raster < kSpriteRasterBase) {
            FillVertices(*canvas, *view, vertices.data(), vertices.size(), additive);
            return;
        }
        std::vector<game::RwIm3DVertex> faint = vertices;
        for (game::RwIm3DVertex& v : faint) v.colour = (v.colour & 0x00FFFFFFu) | ((v.colour >> 24) / 3) << 24;
        FillVertices(*canvas, *view, faint.data(), faint.size(), additive);
        // The two triangles are corners 0, 1, 2 and 0, 2, 3 of the sprite's square.
        if (vertices.size() < 6) return;
        const game::RwIm3DVertex* square[4] = {&vertices[0], &vertices[1], &vertices[2], &vertices[5]};
        for (int i = 0; i < 4; ++i) {
            Rgba edge = pictures::FromArgb(square[i]->colour);
            edge.a = std::min(1.0f, edge.a * 1.5f);
            Line(*canvas, *view, ToP3(*square[i]), ToP3(*square[(i + 1) % 4]), edge);
        }
    }
};

// The Mark II: three projectiles fired along +x at a wall, drawn by the runtime's world drawing
// after the frames that flew them: their green trails, the muzzle flash and the impact's marks and
// bursts.
bool MarkIIShots(const std::string& folder) {
    Canvas canvas(kWidth, kHeight, kBackground);
    const View view({3.6f, 0.0f, 0.2f}, 58.0f, 20.0f, 12.0f);
    fixtures::FakeAnimationGame game;
    auto runtime = std::make_unique<ombrix::WeaponRuntime>(*ombrix::FindWeaponDescriptor(ombrix::kMarkTwoId),
                                                           L"C:\\Games\\SA", game.Host());
    fixtures::FakeShotWorld world;
    fixtures::FakeObstacle wall;
    wall.centre = {7.5f, 0.0f, 0.0f};
    wall.reach = 3.0f;
    wall.depth = 0.5f;
    wall.normal = {-1.0f, 0.0f, 0.0f};
    world.Add(wall);
    const ombrix::Vector3 muzzle{0.0f, 0.0f, 0.0f};
    const P3 camera = view.Camera();
    world.camera = {camera.x, camera.y, camera.z};

    // 60 frames a second; a shot every 70 ms, slightly apart.
    const float dt = 1.0f / 60.0f;
    std::uint32_t now = 1000;
    int shots = 0;
    for (int frame = 0; frame < 11; ++frame, now += 17) {
        if (frame % 4 == 0 && shots < 3) {
            const float spread = 0.07f * static_cast<float>(shots - 1);
            runtime->gate.ExpireCooldown(now + 100000);
            ombrix::LaunchMarkIIProjectile(*runtime, now, muzzle, {1.0f, spread, 0.03f * spread},
                                           fixtures::FakeShotWorld::kOwner, world);
            ++shots;
        }
        ombrix::FlyMarkIIProjectiles(*runtime, now, dt, world);
        runtime->particles.Update(dt);
        ombrix::AgeTracers(runtime->tracers, dt);
    }
    // The wall the shots met, for orientation.
    WallOutline(canvas, view, wall.centre.x - wall.depth, 2.0f, 1.5f);

    CanvasRenderer recorder{&canvas, &view, true, 0, {}};
    ombrix::WorldScene scene;
    scene.tracers = runtime->tracers;
    scene.particles = runtime->particles.particles;
    for (std::uintptr_t kind = 0; kind < 5; ++kind) scene.kindRasters[kind] = kSpriteRasterBase + kind;
    scene.trailRaster = 1;
    ombrix::WorldCamera worldCamera;
    worldCamera.position = {camera.x, camera.y, camera.z};
    worldCamera.hasMatrix = true;
    worldCamera.right = {view.right.x, view.right.y, view.right.z};
    worldCamera.up = {view.up.x, view.up.y, view.up.z};
    ombrix::DrawWeaponWorld(scene, worldCamera, recorder.Renderer());
    return Save(canvas, folder + "/effect-markii-shots.png");
}

// Lumvex without its ring texture: two projectiles in flight with their four shrinking rings and
// tail, and the expanding rings of the impacts the earlier shots left on a wall.
bool LumvexRings(const std::string& folder) {
    Canvas canvas(kWidth, kHeight, kBackground);
    const View view({1.5f, 0.0f, 0.0f}, 72.0f, 40.0f, 18.0f);
    lumvex::ShotEffects effects;
    struct Wall {
        static lumvex::LineHit Test(void*, const lumvex::Vector3& from, const lumvex::Vector3& to) {
            lumvex::LineHit hit;
            constexpr float kWallX = 4.0f;
            if (from.x < kWallX && to.x >= kWallX) {
                const float t = (kWallX - from.x) / (to.x - from.x);
                hit.hit = true;
                hit.point = from + (to - from) * t;
                hit.normal = {-1.0f, 0.0f, 0.0f};
            }
            return hit;
        }
    };
    const lumvex::LineTester tester{nullptr, &Wall::Test};
    lumvex::ShotFrame frame;
    const P3 camera = view.Camera();
    const float dt = 1.0f / 60.0f;
    const int launches[] = {0, 9, 20, 23};
    const lumvex::Vector3 directions[] = {{1.0f, 0.12f, 0.05f}, {1.0f, -0.1f, -0.04f}, {1.0f, 0.04f, 0.0f},
                                          {1.0f, -0.03f, 0.02f}};
    for (int f = 0; f < 26; ++f) {
        for (int i = 0; i < 4; ++i) {
            if (launches[i] != f) continue;
            const lumvex::Vector3 d = directions[i];
            const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            lumvex::LaunchProjectile(effects, lumvex::FirstFreeProjectile(effects), {-3.0f, 0.0f, 0.0f},
                                     d * (1.0f / n));
        }
        lumvex::StepShotEffects(effects, dt, {camera.x, camera.y, camera.z}, tester, frame);
    }
    WallOutline(canvas, view, 4.0f, 2.5f, 2.0f);
    std::vector<lumvex::EffectVertex> batch;
    batch.reserve(lumvex::kEffectVertexCapacity);
    std::size_t piece = 0;
    while (piece < lumvex::kEffectPieceCount) {
        batch.clear();
        piece = lumvex::FillEffectBatch(batch, lumvex::kEffectVertexCapacity, effects, false, piece);
        FillVertices(canvas, view, batch.data(), batch.size(), true);
    }
    return Save(canvas, folder + "/effect-lumvex-rings.png");
}

// The view as Direct3D 9's row-vector matrices: the orthographic camera, depth over 0..400.
void WaveMatrices(const View& view, vorthen::WaveMatrix& viewMatrix, vorthen::WaveMatrix& projection) {
    const P3 eye = view.Camera();
    viewMatrix = {};
    const P3 axes[3] = {view.right, view.up, view.forward};
    for (int c = 0; c < 3; ++c) {
        viewMatrix.m[0][c] = axes[c].x;
        viewMatrix.m[1][c] = axes[c].y;
        viewMatrix.m[2][c] = axes[c].z;
        viewMatrix.m[3][c] = -DotP(axes[c], eye);
    }
    viewMatrix.m[3][3] = 1.0f;
    projection = {};
    projection.m[0][0] = 2.0f * view.pixelsPerUnit / kWidth;
    projection.m[1][1] = 2.0f * view.pixelsPerUnit / kHeight;
    projection.m[2][2] = 1.0f / 400.0f;
    projection.m[3][3] = 1.0f;
}

// A VorthenGun blast fired along +x: its four rings at one moment, each a square facing along the
// aim placed on the screen by the wave's own projection; the shader's refraction and haze are not
// drawn, the squares are filled with their pale haze colour and outlined.
bool PressureWave(const std::string& folder) {
    Canvas canvas(kWidth, kHeight, kBackground);
    const View view({4.5f, 0.0f, 0.0f}, 36.0f, 25.0f, 15.0f);
    vorthen::WaveMatrix viewMatrix, projection;
    WaveMatrices(view, viewMatrix, projection);
    const vorthen::WaveViewport viewport{0, 0, kWidth, kHeight, 0.0f, 1.0f};
    vorthen::PressureWaveSlot wave;
    wave.active = 1;
    wave.origin = {0.0f, 0.0f, 0.0f};
    wave.direction = {1.0f, 0.0f, 0.0f};
    wave.startMs = 5000;
    const std::uint32_t now = wave.startMs + 150;
    const vorthen::WaveAxes axes = vorthen::PressureWave::Axes(wave.direction);
    Line(canvas, view, {0.0f, 0.0f, 0.0f}, {12.0f, 0.0f, 0.0f}, kContext);  // the aim
    for (std::uint32_t r = 0; r < vorthen::PressureWave::kRingCount; ++r) {
        const vorthen::WaveRing ring = vorthen::PressureWave::Ring(wave, r, now);
        vorthen::WaveVertex corners[4];
        if (!ring.visible ||
            !vorthen::PressureWave::BuildQuad(ring, axes, viewMatrix, projection, viewport, kWidth, kHeight, corners))
            continue;
        const Rgba fill = pictures::FromArgb(corners[0].diffuse);
        const Rgba haze{0.75f, 0.85f, 1.0f, fill.a * 0.35f};
        const float x0[3] = {corners[0].x, corners[1].x, corners[2].x}, y0[3] = {corners[0].y, corners[1].y, corners[2].y};
        const float x1[3] = {corners[0].x, corners[2].x, corners[3].x}, y1[3] = {corners[0].y, corners[2].y, corners[3].y};
        pictures::FillTriangle(canvas, x0, y0, haze);
        pictures::FillTriangle(canvas, x1, y1, haze);
        for (int i = 0; i < 4; ++i) {
            pictures::DrawLine(canvas, corners[i].x, corners[i].y, corners[(i + 1) % 4].x, corners[(i + 1) % 4].y,
                               {fill.r, fill.g, fill.b, fill.a});
        }
    }
    return Save(canvas, folder + "/effect-vorthen-pressure-wave.png");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "docs/pictures";
    bool ok = true;
    ok &= ElementalFlashes(folder);
    ok &= LightningSparks(folder);
    ok &= MarkIIShots(folder);
    ok &= LumvexRings(folder);
    ok &= PressureWave(folder);
    return ok ? 0 : 1;
}
