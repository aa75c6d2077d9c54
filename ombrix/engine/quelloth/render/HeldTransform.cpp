/*
 * Turns elapsed milliseconds into the position and scale of a held entity and into the size factor
 * of an open portal. The held transform takes its time from the shared lastUpdateMs and so
 * advances only with that stamp, while the portal's growth takes its time from the caller.
 */
#include <algorithm>
#include <cmath>

#include "ombrix/engine/quelloth/QuellothGame.h"
#include "ombrix/engine/quelloth/portal/QuellothPortals.h"
#include "ombrix/engine/quelloth/render/HeldRender.h"
#include "ombrix/engine/quelloth/state/QuellothEntity.h"

namespace ombrix {

namespace {
float SmoothStep(float x) { return x * x * (3.0f - 2.0f * x); }
}  // namespace

bool ComputeHeldTransform(const QuellothCapture& capture, HeldTransform& out) noexcept {
    const QuellothState& s = TheQuellothState();
    void* target = EntityRef::Resolve(capture.target, false);
    if (target == nullptr || !capture.IsHeld() || capture.vehicleAbsorbed || capture.objectAbsorbed) return false;
    const QuellothPortal* portal = FindPortalBySerial(capture.portalSerial);
    if (portal == nullptr) return false;
    const std::int32_t age = static_cast<std::int32_t>(s.lastUpdateMs - capture.captureMs);
    const float p = age < 0 ? 0.0f : std::clamp(static_cast<float>(age) / 2400.0f, 0.0f, 1.0f);
    // Sliding starts at once and lasts 2400 ms; shrinking starts after 15 percent of that. At 1380
    // ms p is 0.575 and q 0.5, so the scale is 0.51.
    const float q = std::clamp((p - 0.15f) / 0.85f, 0.0f, 1.0f);
    out.scale = std::isfinite(p) ? 1.0f - 0.98f * SmoothStep(q) : 1.0f;
    out.centre = CurrentQuellothGame().BoundCentre(target);
    out.drawn = Add(capture.capturePosition, Scale(Sub(portal->position, capture.capturePosition), SmoothStep(p)));
    return IsFiniteV3(out.centre) && IsFiniteV3(out.drawn) && std::isfinite(out.scale) && out.scale > 0.0f;
}

float PortalGrowth(std::int32_t e) {
    if (e < 0) return 0.0f;
    const float ms = static_cast<float>(e);
    // The smaller of the two ramps wins: 0.5 at 175 ms, 1 from 350 to 7000 ms, 0.5 again at 7325
    // ms.
    return std::min(std::clamp(ms / 350.0f, 0.0f, 1.0f), std::clamp((7650.0f - ms) / 650.0f, 0.0f, 1.0f));
}

}  // namespace ombrix
