#pragma once

// One frame of the weapon wheel: what the draw handler hands over, the wheel's geometry and texts,
// and the drawing. The drawing only reads; highlight and pointer are the controller's.

#include <array>
#include <cstdint>
#include <string>

#include "ombrix/hub/overlay/Overlay.h"
#include "ombrix/hub/settings/HubSettings.h"
#include "weaponlib/records/WeaponRecords.h"

namespace ombrix {

struct WheelSlotView {
    bool available = false;
    bool equipped = false;
    bool hasIcon = false;
    std::uint32_t rounds = 0;
    std::uint32_t reserve = 0;  // weaponlib::kInfiniteReserve when infinite
    bool noReload = false;
    std::uint32_t total = 0;
    std::uint32_t iconRaster = 0;  // the coloured icon when loaded, else the weapon's HUD icon
};

struct WheelView {
    float screenWidth = 0, screenHeight = 0;
    float pointerX = 0, pointerY = 0;
    std::int32_t highlight = -1;
    std::array<WheelSlotView, kWeaponCount> slots{};
};

// A slot from a weapon's state; colouredIcon is the wheel's own icon raster (0 when not loaded).
WheelSlotView MakeWheelSlotView(const weaponlib::WeaponStateV1& state, std::uint32_t colouredIcon);

struct WheelLayout {
    bool visible = false;
    float scale = 0, textScale = 0, centreX = 0, centreY = 0;
};
WheelLayout ComputeWheelLayout(float screenWidth, float screenHeight);

inline constexpr float kWheelInnerRadius = 92.0f;
inline constexpr float kWheelOuterRadius = 222.0f;
inline constexpr float kWheelLabelRadius = 158.0f;
inline constexpr float kWheelCentreRadius = 87.0f;
inline constexpr float kWheelPointerLimit = 225.0f;

struct WheelSegmentAngles {
    float centre, start, end;
};
WheelSegmentAngles ComputeWheelSegment(int index);
// A pointer coordinate as drawn: clamped to the limit, 0 when not finite.
float ClampWheelPointer(float value);

// The line under the weapon's name: ammunition, supply or availability.
std::string WheelAmmoText(const WheelSlotView& slot, int index);

void DrawWeaponWheel(const WheelView& view, OverlayBatch& batch);

}  // namespace ombrix
