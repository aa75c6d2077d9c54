#include "tests/gamehost/fakes/FakeShotRoutines.h"

#include "game/CallingConventions.h"
#include "game/EntityPools.h"
#include "game/RenderWare.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"

namespace gamehost {

namespace {

int freeEvents = 0;

void GAME_CDECL AddPointLight(std::uint8_t type, game::RwV3d position, game::RwV3d direction, float radius, float r,
                              float g, float b, std::uint8_t fog, bool shadows, void* attached) {
    RecordCall(kAddPointLight, {type, Word(position.x), Word(position.y), Word(position.z), Word(direction.x),
                                Word(direction.y), Word(direction.z), Word(radius), Word(r), Word(g), Word(b), fog,
                                Word(shadows), Word(attached)});
}

bool GAME_CDECL GenerateWeaponDamage(void* victim, void* attacker, std::uint32_t weaponType, std::int32_t amount,
                                     std::uint32_t bodyPart, std::uint8_t direction) {
    RecordCall(kGenerateWeaponDamage, {Word(victim), Word(attacker), weaponType, Word(amount), bodyPart,
                                       static_cast<std::uint32_t>(direction)});
    return true;
}

std::int32_t GAME_THISCALL PedLocalDirection(void* ped, const float* xy) {
    RecordCall(kPedLocalDirection, {Word(ped), Word(xy[0]), Word(xy[1])});
    return static_cast<std::int32_t>(kFakeHitDirection);
}

void* GAME_THISCALL TakeEventEntry(void* pool) {
    RecordCall(kTakeEventEntry, {Word(pool)});
    if (freeEvents <= 0) return nullptr;
    --freeEvents;
    return static_cast<std::uint8_t*>(pool) + 4 * freeEvents;
}

void GAME_CDECL GiveEventEntry(void* entry) {
    RecordCall(kGiveEventEntry, {Word(entry)});
    ++freeEvents;
}

}  // namespace

void InstallFakeShotRoutines() {
    PlaceRoutine(kAddPointLight, &AddPointLight);
    PlaceRoutine(kGenerateWeaponDamage, &GenerateWeaponDamage);
    PlaceRoutine(kPedLocalDirection, &PedLocalDirection);
    PlaceRoutine(kTakeEventEntry, &TakeEventEntry);
    PlaceRoutine(kGiveEventEntry, &GiveEventEntry);
}

void LayOutShotEventPool(int free) {
    freeEvents = free;
    GameValue<void*>(game::kEventPoolPointer) = GameAlloc(4 * static_cast<std::size_t>(free > 0 ? free : 1));
}

}  // namespace gamehost
