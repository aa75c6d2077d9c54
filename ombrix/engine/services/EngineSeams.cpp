/*
 * Supplies the table of function pointers through which the engine calls the Vardel, Zimble Bomb
 * and Quelloth code. Callers use the entries without a null test, so each one needs a harmless
 * default. Seams hands out the single shared table by reference, and an entry replaced there takes
 * effect at the next call through it.
 */
#include "ombrix/engine/services/EngineSeams.h"

namespace ombrix {

EngineSeams DefaultEngineSeams() {
    // The braces set every pointer to null first. A field added to EngineSeams also needs a
    // default below, or the first call through it would jump to null. The lambdas capture nothing,
    // which is what lets them convert to plain function pointers.
    EngineSeams s{};
    s.storeVardelPresentation = [](std::uint32_t, game::RwTexture* const*, weaponlib::SoundBank*, const char*) {};
    s.loadVardelHitAnimations = [](const wchar_t*) { return false; };
    // Null means no text is available; Equip then logs its own message.
    s.vardelLastError = []() -> const char* { return nullptr; };
    s.isVardelKindReady = [](std::uint32_t) { return false; };
    s.fireVardel = [](std::uint32_t, const game::RwV3d&, const game::RwV3d&, std::int32_t, std::uint32_t,
                      const game::RwV3d&, const game::RwV3d&) { return false; };
    s.updateVardels = [](std::uint32_t, float) {};
    s.renderVardels = [](std::uint32_t) {};
    s.renderVardelVictims = [](std::uint32_t) {};
    s.resetVardels = [](bool) {};
    s.releaseVardelPresentation = []() {};
    s.releaseVardelHitAnimationReference = []() {};
    s.setVardelAudioPaused = [](bool) {};
    s.applyVardelGroundOffset = [](game::CPed*) { return false; };
    s.restoreVardelGroundOffset = [](game::CPed*) {};
    s.isElectricDisabledVehicle = [](void*) { return false; };
    // Update calls this every frame for each runtime it runs on, even a holstered one, so the
    // default must exist and do nothing.
    s.updateZimbleWorld = [](ZimbleBombWorld&, std::uint32_t, float) {};
    s.renderZimbleWorld = [](ZimbleBombWorld&, std::uint32_t) {};
    // A refusal makes UpdateActionPresentation stop the animation and abort the throw.
    s.throwZimbleBomb = [](ZimbleBombWorld&, const game::RwV3d&, const game::RwV3d&, std::int32_t, std::uint32_t,
                           const game::RwMatrix*) { return false; };
    s.loadQuellothAnimation = [](const wchar_t*) { return false; };
    s.bindQuellothResources = [](game::RwTexDictionary*, weaponlib::SoundBank*) { return false; };
    s.quellothLastError = []() -> const char* { return nullptr; };
    s.canFireQuelloth = []() { return false; };
    s.fireQuelloth = [](const game::RwV3d&, const game::RwV3d&, std::int32_t, std::uint32_t) { return false; };
    s.updateQuelloth = [](std::uint32_t, float) {};
    s.renderQuelloth = [](std::uint32_t) {};
    s.resetQuelloth = []() {};
    s.unloadQuelloth = []() {};
    s.setQuellothAudioPaused = [](bool) {};
    s.isVehicleHeldByQuelloth = [](void*) { return false; };
    s.isHeldQuellothOccupant = [](void*, game::CPed*) { return false; };
    s.beginHeldPedRender = [](game::CPed*) { return false; };
    s.endHeldPedRender = [](game::CPed*) {};
    s.beginHeldEntityRender = [](void*) { return false; };
    s.beginHeldAtomicRender = [](void*) { return false; };
    s.endHeldEntityRender = []() {};
    return s;
}

EngineSeams& Seams() {
    // Built on the first call, so code that runs during static initialisation can already use it.
    static EngineSeams seams = DefaultEngineSeams();
    return seams;
}

}  // namespace ombrix
