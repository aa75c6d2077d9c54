/*
 * Places a recording function at each address a weapon's shot goes through, from the muzzle light
 * and the damage to the drawing. Arguments are recorded as 32-bit words, with vectors split into
 * their coordinates. Two pieces of state outlast a call: the count of free event entries, which
 * take and give share, and the copied vertex lists. Installing resets neither.
 */
#include "tests/gamehost/fakes/FakeShotRoutines.h"

#include <vector>

#include "game/CallingConventions.h"
#include "game/EntityPools.h"
#include "game/Im3D.h"
#include "game/RenderWare.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"

namespace gamehost {

namespace {

// Stays 0 until LayOutShotEventPool sets it, so before that every take answers null.
int freeEvents = 0;
std::vector<std::vector<game::RwIm3DVertex>> im3DVertexLists;

void GAME_CDECL AddPointLight(std::uint8_t type, game::RwV3d position, game::RwV3d direction, float radius, float r,
                              float g, float b, std::uint8_t fog, bool shadows, void* attached) {
    // The vectors take three words each: position is args[1] to args[3], direction args[4] to
    // args[6], and the radius follows in args[7].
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
    // Both floats behind the pointer are read here, so the record holds their values and not an
    // address that may go stale.
    RecordCall(kPedLocalDirection, {Word(ped), Word(xy[0]), Word(xy[1])});
    return static_cast<std::int32_t>(kFakeHitDirection);
}

void* GAME_THISCALL TakeEventEntry(void* pool) {
    RecordCall(kTakeEventEntry, {Word(pool)});
    if (freeEvents <= 0) return nullptr;
    --freeEvents;
    // Entries are handed out from the top down, 4 bytes apart: with 3 free the takes give pool +
    // 8, pool + 4 and pool + 0, then null.
    return static_cast<std::uint8_t*>(pool) + 4 * freeEvents;
}

void GAME_CDECL GiveEventEntry(void* entry) {
    RecordCall(kGiveEventEntry, {Word(entry)});
    // The entry is recorded but only the count changes, so the next take gives the highest slot
    // below the new count.
    ++freeEvents;
}

void GAME_CDECL RegisterCorona(std::uint32_t id, void* attached, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                               std::uint8_t a, const game::RwV3d* position, float size, float farClip, void* texture,
                               std::uint8_t flare, bool reflection, bool obstacles, std::int32_t unused, float angle,
                               bool longDistance, float nearClip, std::uint8_t fadeState, float fadeSpeed,
                               bool fromBelow, bool reflectionDelay) {
    // The position is read through its pointer, which must not be null, and its coordinates become
    // args[6] to args[8].
    RecordCall(kRegisterCorona, {id, Word(attached), r, g, b, a, Word(position->x), Word(position->y),
                                 Word(position->z), Word(size), Word(farClip), Word(texture), flare, Word(reflection),
                                 Word(obstacles), Word(unused), Word(angle), Word(longDistance), Word(nearClip),
                                 fadeState, Word(fadeSpeed), Word(fromBelow), Word(reflectionDelay)});
}

void* GAME_CDECL Im3DTransform(game::RwIm3DVertex* vertices, std::uint32_t count, game::RwMatrix* ltm,
                               std::uint32_t flags) {
    RecordCall(kIm3DTransform, {Word(vertices), count, Word(ltm), flags});
    // The vertices are copied because the caller may refill the same buffer for its next batch.
    im3DVertexLists.emplace_back(vertices, vertices + count);
    return vertices;
}

std::int32_t GAME_CDECL Im3DRender(std::int32_t primitive) {
    RecordCall(kIm3DRender, {Word(primitive)});
    return 1;
}

std::int32_t GAME_CDECL Im3DEnd() {
    RecordCall(kIm3DEnd, {});
    return 1;
}

void* GAME_CDECL ClumpRender(void* clump) {
    RecordCall(kClumpRender, {Word(clump)});
    return clump;
}

}  // namespace

void InstallFakeShotRoutines() {
    PlaceRoutine(kAddPointLight, &AddPointLight);
    PlaceRoutine(kGenerateWeaponDamage, &GenerateWeaponDamage);
    PlaceRoutine(kPedLocalDirection, &PedLocalDirection);
    PlaceRoutine(kTakeEventEntry, &TakeEventEntry);
    PlaceRoutine(kGiveEventEntry, &GiveEventEntry);
    PlaceRoutine(kRegisterCorona, &RegisterCorona);
    PlaceRoutine(kIm3DTransform, &Im3DTransform);
    PlaceRoutine(kIm3DRender, &Im3DRender);
    PlaceRoutine(kIm3DEnd, &Im3DEnd);
    PlaceRoutine(kClumpRender, &ClumpRender);
}

const std::vector<std::vector<game::RwIm3DVertex>>& Im3DVertexLists() { return im3DVertexLists; }
void ClearIm3DVertexLists() { im3DVertexLists.clear(); }

void LayOutShotEventPool(int free) {
    freeEvents = free;
    // An empty pool still asks for one slot, so the size passed is never 0; the takes answer null
    // because of the count alone.
    GameValue<void*>(game::kEventPoolPointer) = GameAlloc(4 * static_cast<std::size_t>(free > 0 ? free : 1));
}

}  // namespace gamehost
