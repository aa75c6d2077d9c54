#pragma once

// The Zimble Bomb's world inside a weapon runtime: the dancing model, three bomb slots and 24 lured
// peds. Only what the runtime itself needs is here (building, clearing, forgetting the assets, the
// free-slot test of a throw); the bombs' flight, lures and explosion fill it in later.

#include <array>
#include <cstdint>

#include "game/RenderWare.h"
#include "weaponlib/motion/WeaponMotion.h"
#include "weaponlib/sound/SoundBank.h"

namespace ombrix {

struct ZimbleBomb {
    std::uint8_t state = 0;  // 0 free
    std::int32_t ownerHandle = -1;
};

struct ZimbleLure {
    std::int32_t pedHandle = -1;  // -1 free
    void* task = nullptr;
};

struct ZimbleBombWorld {
    weaponlib::WeaponMotion dance;
    weaponlib::SoundBank* sounds = nullptr;
    game::RwTexture* fireTexture = nullptr;
    game::RwTexture* smokeTexture = nullptr;
    game::RwTexture* flashTexture = nullptr;
    std::array<ZimbleBomb, 3> bombs{};
    std::array<ZimbleLure, 24> lures{};
    std::uint32_t nextSerial = 1;
    std::uint32_t nextMusic = 0;
    std::uint32_t lastLureScanMs = 0;
    std::uint8_t enabled = 0;

    // Every bomb and lure slot free, the counters back to their start.
    void Clear();
    // The model, bank and textures forgotten and the world disabled (the owner releases them).
    void ForgetAssets();
    // A throw considers only the first bomb slot.
    bool FirstSlotFree() const { return bombs[0].state == 0; }
};

}  // namespace ombrix
