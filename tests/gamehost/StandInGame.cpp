#include "tests/gamehost/StandInGame.h"

#include "tests/gamehost/fakes/FakeAnimationManager.h"
#include "tests/gamehost/fakes/FakeCamera.h"
#include "tests/gamehost/fakes/FakeDirect3D.h"
#include "tests/gamehost/fakes/FakeFrontend.h"
#include "tests/gamehost/fakes/FakePedTasks.h"
#include "tests/gamehost/fakes/FakeRenderWare.h"
#include "tests/gamehost/fakes/FakeShotRoutines.h"
#include "tests/gamehost/fakes/FakeSkin.h"
#include "tests/gamehost/fakes/FakeStreaming.h"
#include "tests/gamehost/fakes/FakeText.h"
#include "tests/gamehost/fakes/FakeWeapons.h"
#include "tests/gamehost/fakes/ModelTable.h"
#include "tests/gamehost/image/GameData.h"
#include "tests/gamehost/scenario/SystemInput.h"

namespace gamehost {

bool StartStandInGame(Executable executable) {
    // Nothing is installed when the image cannot be laid out, so a false result leaves no usable
    // game.
    if (!LayOutGameImage(executable)) return false;
    LayOutGameData();
    InstallFakeRenderWare();
    InstallModelTable();
    InstallFakeWeapons();
    InstallFakeStreaming();
    InstallFakeText();
    InstallFakeAnimationManager();
    InstallFakePedTasks();
    InstallFakeSkin();
    InstallFakeDirect3D();
    InstallFakeCamera();
    InstallFakeFrontend();
    InstallFakeShotRoutines();
    return true;
}

void RunFrame(std::uint32_t ms) {
    AdvanceClock(ms);
    AdvanceTicks(ms);
    // Animations count in seconds: a 16 ms frame advances them by 0.016.
    AdvanceAnimations(static_cast<float>(ms) / 1000.0f);
    RunFrontend();
    CallEventSite(kPerFrameSite);
    // The player's processing updates the weapon in hand, then the world is drawn with the player.
    game::CPed* player = PlayerPed();
    // Decided once, after the per-frame event, and used for both the weapon update and the icon.
    // Without a player in the pool the three event sites still run.
    const bool present = IsPoolPed(player);
    if (present) {
        using Update = std::uint32_t(GAME_THISCALL*)(game::WeaponSlot*, game::CPed*);
        game::At<Update>(0x73DB40)(&PedSlot(player, CurrentSlot(player)), player);
        game::At<std::uint32_t(GAME_THISCALL*)(game::CPed*)>(0x5E7680)(player);
        game::At<std::uint32_t(GAME_CDECL*)()>(0x732F30)();
    }
    CallEventSite(kWorldDrawSite);
    if (present) {
        using Icon = std::uint32_t(GAME_CDECL*)(game::CPed*, std::uint32_t, std::uint32_t, float);
        game::At<Icon>(0x58D7D0)(player, kHudIconX, kHudIconY, 255.0f);
    }
    CallEventSite(kHudDrawSite);
}

void RunFrames(int count, std::uint32_t ms) {
    for (int i = 0; i < count; ++i) RunFrame(ms);
}

}  // namespace gamehost
