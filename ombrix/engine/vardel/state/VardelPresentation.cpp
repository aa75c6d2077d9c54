/*
 * Fills and clears the per-kind presentation records in the shared state. Each bind starts from an
 * empty record, so a failed one leaves no old textures or bank behind and the kind not ready.
 */
#include "ombrix/engine/vardel/state/VardelPresentation.h"

#include "ombrix/engine/vardel/state/VardelSystem.h"

namespace ombrix {

void BindVardelPresentation(std::uint32_t kind, game::RwTexture* const* textures, weaponlib::SoundBank* bank,
                            const char* lastError) {
    if (kind >= kVardelKindCount) return;
    VardelSystem& s = Vardels();
    VardelKindPresentation& record = s.kinds[kind];
    record = VardelKindPresentation{};
    if (textures == nullptr) {
        s.lastError = lastError;
        return;
    }
    // textures must point to at least five entries.
    for (int i = 0; i < 5; ++i) record.textures[i] = textures[i];
    record.bank = bank;
    record.ready = 1;
    s.lastError = nullptr;
}

void ReleaseVardelPresentation() {
    for (VardelKindPresentation& record : Vardels().kinds) record = VardelKindPresentation{};
}

}  // namespace ombrix
