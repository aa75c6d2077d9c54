/*
 * Records the three streaming calls and keeps a set of model ids that a request adds to and a
 * release removes from.
 */
#include "tests/gamehost/fakes/FakeStreaming.h"

#include "game/CallingConventions.h"
#include "tests/gamehost/image/FakeRoutine.h"

namespace gamehost {

namespace {

std::set<std::int32_t> held;

void GAME_CDECL RequestModel(std::int32_t model, std::int32_t flags) {
    RecordCall(kRequestModel, {Word(model), Word(flags)});
    // Being a set, it holds a model once however often it is requested, and a single release drops
    // it.
    held.insert(model);
}

void GAME_CDECL LoadAllRequestedModels(bool priorityOnly) { RecordCall(kLoadAllRequestedModels, {Word(priorityOnly)}); }

void GAME_CDECL SetModelIsDeletable(std::int32_t model) {
    RecordCall(kReleaseModel, {Word(model)});
    held.erase(model);
}

}  // namespace

void InstallFakeStreaming() {
    PlaceRoutine(kRequestModel, &RequestModel);
    PlaceRoutine(kLoadAllRequestedModels, &LoadAllRequestedModels);
    PlaceRoutine(kReleaseModel, &SetModelIsDeletable);
}

const std::set<std::int32_t>& HeldModelRequests() { return held; }

}  // namespace gamehost
