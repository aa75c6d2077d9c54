/*
 * Turns active projectiles and impacts into coloured triangles, cut to fit a limited vertex store.
 * FillEffectBatch walks a single piece index over the projectile slots and then the impact slots,
 * asks PieceVertices for the cost of a piece, and lets BuildPiece append it if there is room.
 * Rings end up in BuildRing, which spans a plane from the normal and emits either a textured
 * square or a band of segments. The only state kept between calls is a table of sines and cosines.
 */
#include "lumvex/effects/EffectGeometry.h"

#include <cmath>

namespace lumvex {

namespace {

// Times kRingSegments (24) this makes a full turn, so the two must change together or the ring
// will not close.
constexpr float kSegmentAngle = 0.2617994f;  // pi / 12
constexpr float kTexturedHalfSizeScale = 1.16f;  // the ring texture's ring does not reach its square's edge

// Alpha goes in the top byte: 0x46FF70 with alpha 230 (0xE6) packs to 0xE646FF70.
constexpr std::uint32_t Packed(std::uint32_t rgb, std::uint8_t alpha) {
    return static_cast<std::uint32_t>(alpha) << 24 | rgb;
}

EffectVertex Vertex(const Vector3& p, std::uint32_t colour, float u, float v) {
    return {p.x, p.y, p.z, 0.0f, 0.0f, 0.0f, colour, u, v};
}

// The ring's 25 segment edges on the unit circle, worked out once.
struct UnitCircle {
    // One edge more than there are segments: the last repeats the first a full turn later, so
    // segment i can use edges i and i + 1 without wrapping.
    float cosines[kRingSegments + 1];
    float sines[kRingSegments + 1];
};

const UnitCircle& SegmentEdges() {
    static const UnitCircle circle = [] {
        UnitCircle c{};
        for (std::size_t i = 0; i <= kRingSegments; ++i) {
            const float angle = static_cast<float>(i) * kSegmentAngle;
            c.cosines[i] = std::cos(angle);
            c.sines[i] = std::sin(angle);
        }
        return c;
    }();
    return circle;
}

struct RingBasis {
    Vector3 u;
    Vector3 v;
};

// Gives two unit vectors at right angles to the normal and to each other. A normal shorter than
// about 0.32, zero included, is replaced by straight up.
RingBasis BasisAcross(const Vector3& normal) {
    Vector3 n = normal;
    if (Dot(n, n) < 0.1f) n = {0.0f, 0.0f, 1.0f};
    n = NormalisedOrSame(n);
    // A cross product with a nearly parallel vector is close to zero, so a steep normal is crossed
    // with y instead of z. For a normal of (0, 0, 1) the y axis is taken.
    const Vector3 reference = std::fabs(n.z) < 0.9f ? Vector3{0.0f, 0.0f, 1.0f} : Vector3{0.0f, 1.0f, 0.0f};
    const Vector3 u = NormalisedOrSame(Cross(n, reference));
    // Needs no normalising, since n and u are already perpendicular unit vectors.
    return {u, Cross(n, u)};
}

// Projectile slot p's piece k: rings 0 to 3 trail behind it, shrinking and fading; piece 4 is the tail.
void BuildProjectilePiece(std::vector<EffectVertex>& out, const Projectile& p, std::size_t k, bool textured) {
    // Ring 0 sits at the projectile with alpha 230 and inner radius 0.09; ring 3 lies 0.66 units
    // back with alpha 95 and inner radius 0.165.
    if (k < 4) {
        const float i = static_cast<float>(k);
        BuildRing(out, p.position - p.direction * (0.22f * i), p.direction, 0.035f,
                  static_cast<std::uint8_t>(230 - 45 * k), 0.09f + 0.025f * i, textured);
        return;
    }
    // Must agree with PieceVertices, which counts 0 vertices for a textured tail.
    if (textured) return;
    // A horizontal vector across the flight. For a shot straight up or down it is zero and stays
    // zero, so the tail collapses to a line without a division by zero.
    const Vector3 side = NormalisedOrSame({p.direction.y, -p.direction.x, 0.0f});
    PushTriangle(out, p.position + side * 0.07f, p.position - side * 0.07f, p.position - p.direction * 0.7f, 255);
}

// Impact piece k: a ring across its normal, then rings across z and y, each growing with its age.
void BuildImpactPiece(std::vector<EffectVertex>& out, const Impact& impact, std::size_t k, bool textured) {
    // Fades evenly from 220 at age 0 through 110 at half the life to 0 at its end. The formula
    // expects an age between 0 and kImpactLifeSeconds.
    const auto alpha = static_cast<std::uint8_t>(
        static_cast<std::int32_t>((1.0f - impact.age / kImpactLifeSeconds) * 220.0f));
    const float age = impact.age;
    // The rings spread at different speeds: at age 0.1 their inner radii are 0.65, 0.48 and 0.38.
    switch (k) {
        case 0: BuildRing(out, impact.position, impact.normal, 0.1f, alpha, 0.1f + 5.5f * age, textured); break;
        case 1: BuildRing(out, impact.position, {0.0f, 0.0f, 1.0f}, 0.08f, alpha, 0.08f + 4.0f * age, textured); break;
        default: BuildRing(out, impact.position, {0.0f, 1.0f, 0.0f}, 0.08f, alpha, 0.08f + 3.0f * age, textured); break;
    }
}

// The vertices piece adds; 0 when it adds nothing.
std::size_t PieceVertices(const ShotEffects& effects, bool textured, std::size_t piece) {
    const std::size_t ring = textured ? kTexturedRingVertices : kProceduralRingVertices;
    const std::size_t projectilePieces = kProjectileSlots * kPiecesPerProjectile;
    if (piece < projectilePieces) {
        if (!effects.projectiles[piece / kPiecesPerProjectile].active) return 0;
        if (piece % kPiecesPerProjectile < 4) return ring;
        return textured ? 0 : kTailVertices;
    }
    return effects.impacts[(piece - projectilePieces) / kPiecesPerImpact].active ? ring : 0;
}

void BuildPiece(std::vector<EffectVertex>& out, const ShotEffects& effects, bool textured, std::size_t piece) {
    const std::size_t projectilePieces = kProjectileSlots * kPiecesPerProjectile;
    if (piece < projectilePieces) {
        BuildProjectilePiece(out, effects.projectiles[piece / kPiecesPerProjectile], piece % kPiecesPerProjectile,
                             textured);
    } else {
        const std::size_t i = piece - projectilePieces;
        BuildImpactPiece(out, effects.impacts[i / kPiecesPerImpact], i % kPiecesPerImpact, textured);
    }
}

}  // namespace

void PushTriangle(std::vector<EffectVertex>& out, const Vector3& a, const Vector3& b, const Vector3& c,
                  std::uint8_t alpha) {
    const std::uint32_t colour = Packed(kProceduralColour, alpha);
    out.push_back(Vertex(a, colour, 0.0f, 0.0f));
    out.push_back(Vertex(b, colour, 0.0f, 0.0f));
    out.push_back(Vertex(c, colour, 0.0f, 0.0f));
}

void BuildRing(std::vector<EffectVertex>& out, const Vector3& centre, const Vector3& normal, float width,
               std::uint8_t alpha, float innerRadius, bool textured) {
    const RingBasis basis = BasisAcross(normal);
    if (textured) {
        // Half the square's side: the outer radius enlarged by the texture's margin. A
        // projectile's ring 0 gives (0.09 + 0.035) * 1.16 = 0.145.
        const float h = (innerRadius + width) * kTexturedHalfSizeScale;
        const Vector3 hu = basis.u * h;
        const Vector3 hv = basis.v * h;
        const std::uint32_t colour = Packed(kTexturedColour, alpha);
        const EffectVertex c0 = Vertex(centre - hu + hv, colour, 0.0f, 0.0f);
        const EffectVertex c1 = Vertex(centre + hu + hv, colour, 1.0f, 0.0f);
        const EffectVertex c2 = Vertex(centre + hu - hv, colour, 1.0f, 1.0f);
        const EffectVertex c3 = Vertex(centre - hu - hv, colour, 0.0f, 1.0f);
        // Two triangles sharing the diagonal from c0 to c2.
        out.insert(out.end(), {c0, c1, c2, c0, c2, c3});
        return;
    }
    const float outerRadius = innerRadius + width;
    const UnitCircle& circle = SegmentEdges();
    Vector3 inner[kRingSegments + 1];
    Vector3 outer[kRingSegments + 1];
    for (std::size_t i = 0; i <= kRingSegments; ++i) {
        const Vector3 d = basis.u * circle.cosines[i] + basis.v * circle.sines[i];
        inner[i] = centre + d * innerRadius;
        outer[i] = centre + d * outerRadius;
    }
    const std::uint32_t colour = Packed(kProceduralColour, alpha);
    // Written in place: appending vertex by vertex costs three times as much.
    const std::size_t base = out.size();
    // The loop below writes exactly this many vertices, 24 segments of 6. The write pointer is
    // taken after the resize, which may move the storage.
    out.resize(base + kProceduralRingVertices);
    EffectVertex* w = out.data() + base;
    // Two triangles cover each segment's quad: (inner, outer, next outer) and (inner, next outer, next inner).
    for (std::size_t i = 0; i < kRingSegments; ++i) {
        *w++ = Vertex(inner[i], colour, 0.0f, 0.0f);
        *w++ = Vertex(outer[i], colour, 0.0f, 0.0f);
        *w++ = Vertex(outer[i + 1], colour, 0.0f, 0.0f);
        *w++ = Vertex(inner[i], colour, 0.0f, 0.0f);
        *w++ = Vertex(outer[i + 1], colour, 0.0f, 0.0f);
        *w++ = Vertex(inner[i + 1], colour, 0.0f, 0.0f);
    }
}

// Appends to what batch already holds, so the caller clears it first. With capacity 300 and
// untextured rings of 144 vertices, two rings fit (288), the third would make 432, and its index
// is returned.
std::size_t FillEffectBatch(std::vector<EffectVertex>& batch, std::size_t capacity, const ShotEffects& effects,
                            bool textured, std::size_t from) {
    std::size_t piece = from;
    for (; piece < kEffectPieceCount; ++piece) {
        const std::size_t needed = PieceVertices(effects, textured, piece);
        if (needed == 0) continue;
        if (batch.size() + needed > capacity) {
            // A piece that cannot fit even an empty batch is passed over rather than drawn forever.
            if (batch.empty()) continue;
            // Leaves the piece unconsumed, so the next call starts with it and no ring is split
            // between batches.
            break;
        }
        BuildPiece(batch, effects, textured, piece);
    }
    return piece;
}

}  // namespace lumvex
