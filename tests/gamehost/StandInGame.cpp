#include "tests/gamehost/StandInGame.h"

#include "tests/gamehost/fakes/FakeAnimationManager.h"
#include "tests/gamehost/fakes/FakeDirect3D.h"
#include "tests/gamehost/fakes/FakePedTasks.h"
#include "tests/gamehost/fakes/FakeRenderWare.h"
#include "tests/gamehost/fakes/FakeStreaming.h"
#include "tests/gamehost/fakes/FakeText.h"
#include "tests/gamehost/fakes/FakeWeapons.h"
#include "tests/gamehost/image/GameData.h"
#include "tests/gamehost/fakes/ModelTable.h"
#include "tests/gamehost/scenario/SystemInput.h"

namespace gamehost {

bool StartStandInGame(Executable executable) {
    if (!LayOutGameImage(executable)) return false;
    LayOutGameData();
    InstallFakeRenderWare();
    InstallModelTable();
    InstallFakeWeapons();
    InstallFakeStreaming();
    InstallFakeText();
    InstallFakeAnimationManager();
    InstallFakePedTasks();
    InstallFakeDirect3D();
    return true;
}

void RunFrame(std::uint32_t ms) {
    AdvanceClock(ms);
    AdvanceTicks(ms);
    AdvanceAnimations(static_cast<float>(ms) / 1000.0f);
    CallEventSite(kPerFrameSite);
    CallEventSite(kWorldDrawSite);
    CallEventSite(kHudDrawSite);
}

void RunFrames(int count, std::uint32_t ms) {
    for (int i = 0; i < count; ++i) RunFrame(ms);
}

}  // namespace gamehost
