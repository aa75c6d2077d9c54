/*
 * Draws the weapon wheel for one frame from a WheelView and works out the geometry and texts it
 * needs. MakeWheelSlotView first turns each weapon's state into a slot; DrawWeaponWheel then takes
 * its scale and centre from ComputeWheelLayout, its angles from ComputeWheelSegment and its
 * ammunition line from WheelAmmoText. Nothing is kept between frames here: the view is read only
 * and the output goes to the caller's batch. Sizes are written in design units and multiplied by
 * the layout scale, and later shapes are meant to cover earlier ones.
 */
#include "ombrix/hub/wheel/WeaponWheel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "ombrix/hub/wheel/WheelTables.h"
#include "weaponlib/math/Trig.h"

namespace ombrix {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// In radians and taken off both ends of a segment, so two neighbours stand 0.028 apart.
constexpr float kSegmentGap = 0.014f;  // half the gap between neighbouring segments

constexpr OverlayColour kDim{3, 7, 12, 166};
constexpr OverlayColour kSegmentIdle{29, 39, 49, 240};
constexpr OverlayColour kEquippedMark{245, 255, 245, 255};
constexpr OverlayColour kLabelLit{8, 16, 18, 255};
constexpr OverlayColour kLabelIdle{230, 239, 239, 255};
constexpr OverlayColour kCentreDisc{9, 15, 22, 248};
constexpr OverlayColour kWhite{255, 255, 255, 255};

OverlayColour WithAlpha(OverlayColour c, std::uint8_t a) {
    c.a = a;
    return c;
}

}  // namespace

WheelSlotView MakeWheelSlotView(const weaponlib::WeaponStateV1& state, std::uint32_t colouredIcon) {
    WheelSlotView slot;
    slot.available = state.available != 0;
    slot.equipped = state.active != 0;
    // The coloured icon wins and the state's own raster is the fallback. When both are 0, hasIcon
    // is false and the wheel shows the label alone.
    slot.iconRaster = colouredIcon != 0 ? colouredIcon : state.iconRaster;
    slot.hasIcon = slot.iconRaster != 0;
    slot.rounds = state.magazine;
    slot.reserve = state.reserve;
    slot.noReload = state.infiniteMagazine != 0;
    slot.total = state.totalAmmo;
    return slot;
}

WheelLayout ComputeWheelLayout(float w, float h) {
    WheelLayout layout;
    // A size that is zero, negative or not finite returns the layout before visible is set, and
    // DrawWeaponWheel then draws nothing.
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0.0f || h <= 0.0f) return layout;
    layout.visible = true;
    // The tighter side decides, so the wheel keeps its shape: 1920 x 1080 gives min(1.2, 1.6) =
    // 1.2. At 640 x 480 the scale is about 0.53, but text stops shrinking at 0.85 to stay
    // readable.
    layout.scale = std::min(h / 900.0f, w / 1200.0f);
    layout.textScale = std::max(0.85f, layout.scale);
    layout.centreX = w * 0.5f;
    layout.centreY = h * 0.46f;
    return layout;
}

// Index 0 points straight up (-90 degrees) and each step adds 36 degrees clockwise, as y grows
// downwards, so index 5 points straight down. The 10 here and the 0 to 9 test on the highlight
// must follow any change of kWeaponCount.
WheelSegmentAngles ComputeWheelSegment(int index) {
    const float a = 2.0f * kPi * static_cast<float>(index) / 10.0f - kPi / 2.0f;
    return {a, a - kPi / 10.0f + kSegmentGap, a + kPi / 10.0f - kSegmentGap};
}

float ClampWheelPointer(float value) {
    // Tested first because std::clamp would hand a NaN straight back; an infinite value also goes
    // to the centre, not to the edge.
    if (!std::isfinite(value)) return 0.0f;
    return std::clamp(value, -kWheelPointerLimit, kWheelPointerLimit);
}

// Unavailable outranks every count. A weapon without reloads shows one total, such as "AMMO  50
// TOTAL"; others show magazine and reserve, such as "AMMO  7 / 21". The index kZimbleBombIndex is
// kept out of the total form, so it shows both counts, or "SUPPLY  INF" when its reserve is
// infinite.
std::string WheelAmmoText(const WheelSlotView& slot, int index) {
    char text[64];
    const bool infinite = slot.reserve == weaponlib::kInfiniteReserve;
    if (!slot.available) return "UNAVAILABLE";
    if (slot.noReload && index != kZimbleBombIndex) {
        if (infinite) return "AMMO  INF";
        std::snprintf(text, sizeof text, "AMMO  %u TOTAL", slot.total);
    } else if (infinite) {
        if (index == kZimbleBombIndex) return "SUPPLY  INF";
        std::snprintf(text, sizeof text, "AMMO  %u / INF", slot.rounds);
    } else {
        std::snprintf(text, sizeof text, "AMMO  %u / %u", slot.rounds, slot.reserve);
    }
    return text;
}

void DrawWeaponWheel(const WheelView& view, OverlayBatch& batch) {
    const WheelLayout layout = ComputeWheelLayout(view.screenWidth, view.screenHeight);
    if (!layout.visible) return;
    const float s = layout.scale, t = layout.textScale, cx = layout.centreX, cy = layout.centreY;
    const float w = view.screenWidth, h = view.screenHeight;
    // Any highlight outside 0 to 9 becomes -1, which selects the holster texts below and keeps the
    // value from indexing the slot, colour and name tables.
    const int lit = view.highlight >= 0 && view.highlight <= 9 ? view.highlight : -1;

    // Lives to the end of the function, so all drawing has to stay below it. It comes after the
    // layout test, so an invisible wheel leaves the batch alone.
    ScopedOverlay overlay(batch);
    // Two triangles sharing the diagonal darken the whole screen; they go first so that the wheel
    // lies on top.
    AddTriangle(batch, kDim, 0, 0, w, 0, w, h);
    AddTriangle(batch, kDim, 0, 0, w, h, 0, h);
    DrawOverlayText(batch, "OMBRIX WEAPONS", cx, cy - 300 * s, 0.64f * t, 1.28f * t, {245, 248, 242, 255}, 560 * s,
                    false);
    DrawOverlayText(batch, "CHOOSE YOUR WEAPON", cx, cy - 253 * s, 0.34f * t, 0.68f * t, {166, 187, 196, 255},
                    400 * s, false);

    for (int i = 0; i < static_cast<int>(kWeaponCount); ++i) {
        const WheelSlotView& slot = view.slots[i];
        const WheelSegmentAngles angles = ComputeWheelSegment(i);
        const OverlayColour colour = kWheelColours[i];
        const bool isLit = i == lit;
        AddArcBand(batch, cx, cy, kWheelInnerRadius * s, kWheelOuterRadius * s, angles.start, angles.end,
                   isLit ? WithAlpha(colour, 210) : kSegmentIdle);
        AddArcBand(batch, cx, cy, kWheelOuterRadius * s, 225 * s, angles.start, angles.end,
                   WithAlpha(colour, isLit ? 255 : 100));
        if (slot.equipped) AddArcBand(batch, cx, cy, 90 * s, 94 * s, angles.start, angles.end, kEquippedMark);

        float sine = 0.0f, cosine = 0.0f;
        weaponlib::SinCosF(angles.centre, sine, cosine);
        const float lx = cx + cosine * kWheelLabelRadius * s;
        const float ly = cy + sine * kWheelLabelRadius * s;
        const OverlayColour label = isLit ? kLabelLit : kLabelIdle;
        if (slot.hasIcon) {
            // Half the icon's side: 34 units make a 68 unit square, and the smaller 0.7 case has a
            // half side of 23.8. The name moves below the icon.
            const float d = (i == kZimbleBombIndex ? 0.7f : 1.0f) * 34 * s;
            DrawOverlayQuad(batch, slot.iconRaster, lx - d, ly - s - d, lx + d, ly - s + d,
                            WithAlpha(kWhite, slot.available ? 255 : 75));
            DrawOverlayText(batch, kWheelShortLabels[i], lx, ly + 30 * s, 0.30f * t, 0.60f * t, label, 86 * s, false);
        } else {
            DrawOverlayText(batch, kWheelShortLabels[i], lx, ly - 8 * s, 0.36f * t, 0.72f * t, label, 86 * s, false);
        }
    }

    // An inner radius of 0 and a full turn make the band a solid disc.
    AddArcBand(batch, cx, cy, 0, kWheelCentreRadius * s, 0, 2 * kPi, kCentreDisc);
    DrawOverlayText(batch, lit >= 0 ? "EQUIP" : "HOLSTER", cx, cy - 20 * s, 0.42f * t, 0.84f * t,
                    {239, 245, 238, 255}, 160 * s, false);
    DrawOverlayText(batch, lit >= 0 ? "CLICK / ENTER" : "USE GTA WEAPONS", cx, cy + 12 * s, 0.28f * t, 0.56f * t,
                    {154, 184, 191, 255}, 156 * s, false);

    DrawOverlayText(batch, lit >= 0 ? kWheelWeaponNames[lit] : "ORIGINAL INVENTORY", cx, cy + 251 * s, 0.55f * t,
                    1.1f * t, lit >= 0 ? kWheelColours[lit] : OverlayColour{231, 237, 239, 255}, 600 * s, false);
    const std::string ammo = lit >= 0 ? WheelAmmoText(view.slots[lit], lit) : "ALL NORMAL GTA WEAPONS ARE PRESERVED";
    DrawOverlayText(batch, ammo.c_str(), cx, cy + 289 * s, 0.4f * t, 0.8f * t, {235, 244, 241, 255}, 650 * s, false);
    DrawOverlayText(batch, lit >= 0 ? kWheelCategories[lit] : "SELECT THE CENTER TO HOLSTER", cx, cy + 323 * s,
                    0.31f * t, 0.62f * t, {174, 197, 204, 255}, 650 * s, false);

    // The pointer is an offset from the wheel's centre in design units, so it is clamped before
    // scaling: 100 at scale 1.2 lands 120 pixels from the centre. It is drawn last to stay visible
    // over everything else.
    const float px = ClampWheelPointer(view.pointerX), py = ClampWheelPointer(view.pointerY);
    AddRect(batch, (px - 3) * s + cx, (py - 3) * s + cy, (px + 3) * s + cx, (py + 3) * s + cy, kWhite);
}

}  // namespace ombrix
