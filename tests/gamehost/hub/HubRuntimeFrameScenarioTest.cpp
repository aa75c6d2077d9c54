// The LUMVEX MARK II's frame end to end, through the hub in dist/: the update and the game's draws
// of the player, the weapon in hand, the world and the HUD icon. Our model is lent to the ped and
// the icon's raster to the stock icon only for the game's calls; the world draw puts back every
// render state it changes, and draws nothing while the game's own menu is up.

#include "game/GameState.h"
#include "game/Weapons.h"
#include "tests/gamehost/hub/HubScenario.h"
#include "tests/gamehost/fakes/FakeShotRoutines.h"
#include "tests/gamehost/fakes/FakeSkin.h"
#include "tests/gamehost/fakes/FakeWeapons.h"
#include "tests/gamehost/fakes/ModelTable.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/HookedGameFunctions.h"

namespace gamehost {

namespace {

constexpr std::uint32_t kMarkTwoIndex = 2;
constexpr std::uint32_t kMarkTwoHostType = 23;
constexpr std::int32_t kMarkTwoModel = 347;
const char* const kPoseLine = "[engine] LUMVEX MARK II: private CJ carry pose applied (slot=2 carrier=23).";
// The world draw's depth-write switch, the first state it sets.
const char* const kDepthWriteOff = "set 8=0";

std::size_t CountLogged(const std::string& entry) {
    const std::vector<std::string>& log = RwDevice().renderStates;
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), entry));
}

}  // namespace

class HubRuntimeFrameScenario : public HubScenario {};

TEST_F(HubRuntimeFrameScenario, MarkTwoFrameLendsModelAndIconAndRestoresEveryState) {
    if (!StartInGameFolder(L"runtime-frame")) return;
    ASSERT_TRUE(WriteMarkTwoAssets(game_->Path()));
    game::CPed* player = PlayerPed();
    PedSlot(player, kPistolSlot) = game::WeaponSlot{22, 0, 1, 17, 34, {0, 0}};
    CurrentSlot(player) = 0;
    StartHub();
    if (HasFatalFailure()) return;
    AddCarrySkeleton(PedClump(player));
    ASSERT_EQ(Select(kMarkTwoIndex, 1), 1);
    ASSERT_EQ(PedSlot(player, kPistolSlot).type, kMarkTwoHostType);

    RunFrame();
    RwDevice().renderStates.clear();
    const game::RwRaster* stockRaster = game::RwTextureGetRaster(StockIcon(kMarkTwoModel));
    RunFrame();

    // The hand: our clump during both draws, the stock model after.
    ASSERT_FALSE(Sightings().handModelsAtPedRender.empty());
    ASSERT_FALSE(Sightings().handModelsAtWeaponRender.empty());
    EXPECT_NE(Sightings().handModelsAtWeaponRender.back(), nullptr);
    EXPECT_NE(Sightings().handModelsAtWeaponRender.back(), StockHandModel(kMarkTwoHostType));
    EXPECT_EQ(Sightings().handModelsAtPedRender.back(), Sightings().handModelsAtWeaponRender.back());
    EXPECT_EQ(PedField<void*>(player, game::ped::kWeaponModel), StockHandModel(kMarkTwoHostType));

    // The icon: our raster during the game's call, the stock one back after it.
    ASSERT_FALSE(Sightings().iconRastersAtHud.empty());
    EXPECT_NE(Sightings().iconRastersAtHud.back(), nullptr);
    EXPECT_NE(Sightings().iconRastersAtHud.back(), stockRaster);
    EXPECT_EQ(game::RwTextureGetRaster(StockIcon(kMarkTwoModel)), stockRaster);

    // The world: the eleven states saved, set and put back, once by each runtime whose assets are
    // ready (the Mark II's and the Scorvane's that the hub loaded at start).
    EXPECT_EQ(CountLogged(kDepthWriteOff), 2u);
    EXPECT_TRUE(RenderStatesAsTheyStarted());
    // The pose fades in from the second frame's draws, both of which apply it: one line.
    EXPECT_EQ(Count(kPoseLine), 1u);

    // Under the game's own menu nothing of the weapon is drawn in the world.
    RwDevice().renderStates.clear();
    game::At<volatile std::uint8_t*>(game::kFrontEndMenuActive)[0] = 1;
    RunFrame();
    game::At<volatile std::uint8_t*>(game::kFrontEndMenuActive)[0] = 0;
    EXPECT_EQ(CountLogged(kDepthWriteOff), 0u);
    EXPECT_TRUE(RenderStatesAsTheyStarted());

    // After a Mark II shot the frame draws its projectile: a corona whose id carries the slot, and
    // tracers and particles through immediate mode with the game's flags; every state comes back.
    ASSERT_EQ(Select(kMarkTwoIndex, 1), 1) << "equipped afresh, with a full magazine";
    RunFrames(100);  // past the equip pose
    ASSERT_TRUE(FireFromHostSlot(kPistolSlot));
    EXPECT_EQ(PedSlot(player, kPistolSlot).clip, 20u) << "one round paid";
    ClearCalls();
    RwDevice().renderStates.clear();
    RunFrame();
    const std::vector<Call> coronas = CallsTo(kRegisterCorona);
    ASSERT_FALSE(coronas.empty());
    EXPECT_EQ(coronas[0].args[0], 0x4F4D2000u) << "the first projectile slot";
    const std::vector<Call> transforms = CallsTo(kIm3DTransform);
    ASSERT_FALSE(transforms.empty());
    for (const Call& transform : transforms) EXPECT_EQ(transform.args[3], 0x19u);
    EXPECT_EQ(CountCalls(kIm3DEnd), CountCalls(kIm3DRender));
    EXPECT_EQ(CountLogged(kDepthWriteOff), 2u);
    EXPECT_TRUE(RenderStatesAsTheyStarted());
}

// The Mark II lets go of the player's pistol slot when the game takes it away: the player choosing
// another slot with the game's own controls gets the pistol back and keeps the slot he chose; a
// player who can no longer play gets the pistol back and the slot he held before the Mark II.
TEST_F(HubRuntimeFrameScenario, OwnerLeavingTheSlotOrTheGameHolstersWithThePistolBack) {
    if (!StartInGameFolder(L"runtime-owner")) return;
    ASSERT_TRUE(WriteMarkTwoAssets(game_->Path()));
    game::CPed* player = PlayerPed();
    GivePistolAndShotgun(player);
    StartHub();
    if (HasFatalFailure()) return;

    ASSERT_EQ(Select(kMarkTwoIndex, 1), 1);
    RunFrame();
    ASSERT_EQ(PedSlot(player, kPistolSlot).type, kMarkTwoHostType) << "held while the slot stays chosen";
    CurrentSlot(player) = kShotgunSlot;  // the game's own weapon switch
    RunFrame();
    EXPECT_EQ(PedSlot(player, kPistolSlot).type, 22u) << "the pistol given back";
    EXPECT_EQ(CurrentSlot(player), kShotgunSlot) << "the slot the player chose kept";

    ASSERT_EQ(Select(kMarkTwoIndex, 1), 1);
    RunFrame();
    ASSERT_EQ(PedSlot(player, kPistolSlot).type, kMarkTwoHostType);
    ASSERT_EQ(CurrentSlot(player), kPistolSlot);
    Health(player) = 0.0f;
    RunFrame();
    Health(player) = 100.0f;
    EXPECT_EQ(PedSlot(player, kPistolSlot).type, 22u) << "the pistol given back";
    EXPECT_EQ(CurrentSlot(player), kShotgunSlot) << "the slot held before the Mark II";
}

}  // namespace gamehost
