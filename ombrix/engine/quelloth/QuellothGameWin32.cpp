// The portal weapon's game: each entry one call of the game, RenderWare or the bank, or one read
// of the game's data. Ped damage and the trace line are the elemental weapons' own.

#include <windows.h>

#include <optional>
#include <string>

#include "game/AnimBlendAssociation.h"
#include "game/AnimManager.h"
#include "game/Camera.h"
#include "game/Coronas.h"
#include "game/EntityPools.h"
#include "game/FieldAccess.h"
#include "game/Im3D.h"
#include "game/Ped.h"
#include "game/Physical.h"
#include "game/Tasks.h"
#include "game/RenderWare.h"
#include "game/RwDevice.h"
#include "game/SkinHierarchy.h"
#include "game/Vehicle.h"
#include "game/WorldObjects.h"
#include "game/WorldQueries.h"
#include "ombrix/engine/quelloth/QuellothGame.h"
#include "ombrix/engine/render/RenderStateScope.h"
#include "ombrix/engine/vardel/damage/VardelDamage.h"
#include "ombrix/engine/vardel/state/VardelEntity.h"
#include "ombrix/engine/vardel/trace/VardelTrace.h"
#include "weaponlib/guards/HookSiteGuards.h"
#include "weaponlib/guards/PoolProbe.h"
#include "weaponlib/guards/PoolSlot.h"
#include "weaponlib/records/BuiltAtLoad.h"
#include "weaponlib/sound/SoundBank.h"
#include "weaponlib/sound/SoundDevice.h"

namespace ombrix {

namespace {

// The cast checks nothing: the caller must pass a real entity pointer. Null stays null.
game::CEntity* E(void* entity) { return static_cast<game::CEntity*>(entity); }

// RenderWare takes render state values as a void pointer even when they are plain numbers. The
// number travels in the pointer itself and is never dereferenced.
void* StateValue(std::uint32_t value) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(value)); }

// Apart from the saved render states it keeps no data of its own. Pools, entities and the camera
// are looked up at each call, so a caller sees them as they are at that moment and should not
// expect an earlier answer to hold.
class GameOfQuelloth final : public QuellothGame {
public:
    game::Pool* PoolOf(QuellothPoolKind kind) override {
        switch (kind) {
            case QuellothPoolKind::Peds: return game::GetPedPool();
            case QuellothPoolKind::Vehicles: return game::PoolAt(game::kVehiclePoolPointer);
            case QuellothPoolKind::Objects: return game::PoolAt(game::kObjectPoolPointer);
            // Dummies take this branch, and so would a value outside the enum.
            default: return game::PoolAt(game::kDummyPoolPointer);
        }
    }
    game::RwV3d BoundCentre(void* entity) override {
        game::RwV3d centre{};
        game::GetBoundCentre(E(entity), &centre);
        return centre;
    }
    void* CollisionModel(void* entity) override { return game::GetColModel(E(entity)); }
    // What is registered is the address of the variable, not just the entity it holds. The
    // variable must therefore stay where it is until UnlinkReference is called with the same pair.
    void LinkReference(void* entity, void** variable) override {
        game::RegisterReference(E(entity), reinterpret_cast<game::CEntity**>(variable));
    }
    void UnlinkReference(void* entity, void** variable) override {
        game::CleanUpOldReference(E(entity), reinterpret_cast<game::CEntity**>(variable));
    }
    QuellothLineHit LineOfSight(const game::RwV3d& from, const game::RwV3d& to, const QuellothLineClasses& c,
                                void* ignored) override {
        // The ignored entity is one setting shared by the whole game. Putting back the old value,
        // rather than null, keeps an exclusion made by code further up the call chain in force.
        game::CEntity* saved = game::IgnoreEntity();
        game::SetIgnoreEntity(E(ignored));
        game::ColPoint point{};
        game::CEntity* hitEntity = nullptr;
        QuellothLineHit hit;
        hit.hit = game::ProcessLineOfSight(from, to, point, hitEntity,
                                           {c.buildings, c.vehicles, c.peds, c.objects, c.dummies});
        game::SetIgnoreEntity(saved);
        // These are copied on a miss too, and then hold whatever the test left in them. Callers
        // must look at hit before using the point, normal or entity.
        hit.point = point.point;
        hit.normal = point.normal;
        hit.entity = hitEntity;
        return hit;
    }
    bool IsForceTarget(void* physical) override { return weaponlib::IsForceTargetValid(physical); }

    std::int32_t BlocksInUse() override { return game::AnimBlocksInUse(); }
    std::int32_t AnimationsInUse() override { return game::AnimationsInUse(); }
    void* BlockAt(std::int32_t index) override { return game::AnimBlockAt(index); }
    void* HierarchyAt(std::int32_t index) override { return game::AnimHierarchyAt(index); }
    void* FindBlock(const char* name) override { return game::GetAnimationBlock(name); }
    std::int32_t FindBlockIndex(const char* name) override { return game::GetAnimationBlockIndex(name); }
    void* FindAnimation(const char* name, void* block) override {
        return game::GetAnimation(name, static_cast<game::CAnimBlock*>(block));
    }
    void AddBlockReference(std::int32_t index) override { game::AddAnimBlockRef(index); }
    void RemoveBlockReference(std::int32_t index) override { game::RemoveAnimBlockRef(index); }
    bool LoadAnimationFile(std::uint8_t* bytes, std::uint32_t size) override {
        // The descriptor only points at the caller's buffer, so the bytes must stay valid until
        // the stream is closed below.
        game::RwMemory memory{bytes, size};
        game::RwStream* stream = game::RwStreamOpen(game::rwSTREAMMEMORY, game::rwSTREAMREAD, &memory);
        if (stream == nullptr) return false;
        game::LoadAnimFile(stream, false, nullptr);
        // Closing a memory stream takes a descriptor as well; this separate one serves only for
        // that and is not read afterwards.
        game::RwMemory closing{};
        game::RwStreamClose(stream, &closing);
        // True says that the stream opened and was handed to the loader. Whether a particular
        // animation came of it is learned through FindBlock or FindAnimation.
        return true;
    }
    void* BlendAnimation(void* clump, void* hierarchy, std::int32_t flags, float blendDelta) override {
        return game::BlendAnimation(static_cast<game::RpClump*>(clump),
                                    static_cast<game::CAnimBlendHierarchy*>(hierarchy), flags, blendDelta);
    }
    // The game calls back later with the association and data, so data must still be valid then.
    // The callback's noexcept type keeps exceptions from unwinding through the game's frames.
    void SetFinishCallback(void* association, QuellothAnimationCallback callback, void* data) override {
        game::SetFinishCallback(static_cast<game::CAnimBlendAssociation*>(association),
                                reinterpret_cast<game::AnimationFinishCallback>(callback), data);
    }
    void SetCurrentTime(void* association, float seconds) override {
        game::SetCurrentTime(static_cast<game::CAnimBlendAssociation*>(association), seconds);
    }
    void* FirstAssociation(void* clump) override {
        return game::RpAnimBlendClumpGetFirstAssociation(static_cast<game::RpClump*>(clump));
    }
    void* NextAssociation(void* association) override {
        return game::RpAnimBlendGetNextAssociation(static_cast<game::CAnimBlendAssociation*>(association));
    }

    QuellothFileHandle OpenFile(const wchar_t* folder, const char* name, std::uint64_t& size) override {
        // A null or empty folder leaves the bare name, which Windows resolves against the current
        // directory. Otherwise a separator is added only when missing: "data" and "data\" both
        // lead to "data\name".
        std::wstring path = folder != nullptr ? folder : L"";
        if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
        // Characters are widened one by one without a code page, so names are expected to be
        // ASCII.
        for (const char* c = name; *c != 0; ++c) path += static_cast<wchar_t>(*c);
        // Sharing for reading only makes the open fail while another handle has the file open for
        // writing, and keeps writers out until CloseFile.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        // CreateFileW reports failure with INVALID_HANDLE_VALUE, which is not null. Turning it
        // into null gives callers a single failure value to test.
        if (file == INVALID_HANDLE_VALUE) return nullptr;
        LARGE_INTEGER length;
        // The handle is closed here because the caller receives null and has nothing to close. The
        // size argument is written only on success, so it keeps its old value on failure.
        if (!GetFileSizeEx(file, &length) || length.QuadPart < 0) {
            CloseHandle(file);
            return nullptr;
        }
        size = static_cast<std::uint64_t>(length.QuadPart);
        return file;
    }
    bool ReadFile(QuellothFileHandle file, std::uint8_t* buffer, std::uint32_t count) override {
        DWORD read = 0;
        // Windows reports success even when the file ends early: asking for 100 bytes with 60 left
        // succeeds with read at 60, which counts as a failure here. The buffer may then be partly
        // filled. The leading colons are needed because this method hides the Windows function of
        // the same name.
        return ::ReadFile(static_cast<HANDLE>(file), buffer, count, &read, nullptr) && read == count;
    }
    void CloseFile(QuellothFileHandle file) override { CloseHandle(static_cast<HANDLE>(file)); }

    game::RwTexture* FindTexture(game::RwTexDictionary* dictionary, const char* name) override {
        return game::RwTexDictionaryFindNamedTexture(dictionary, name);
    }
    weaponlib::SoundVoice* PlayBankSound(weaponlib::SoundBank* bank, const char* name, bool loop, float volume,
                                     float pan) override {
        return bank->Play(name, loop, volume, pan);
    }
    void SetVoice(weaponlib::SoundBank* bank, weaponlib::SoundVoice* voice, float volume, float pan) override {
        bank->SetVoice(voice, volume, pan);
    }
    void StopVoice(weaponlib::SoundVoice* voice) override { voice->Stop(); }

    QuellothCamera Camera() override {
        QuellothCamera camera;
        const void* cam = game::TheCamera();
        const auto* matrix = game::PointerAt<const game::RwMatrix>(cam, game::camera::kMatrix);
        camera.hasMatrix = matrix != nullptr;
        if (matrix != nullptr) {
            camera.position = matrix->pos;
            camera.right = matrix->right;
            camera.up = matrix->at;  // the camera's up is its matrix's third row
        } else {
            // Without a matrix only the position is known; right and up keep their zero values, so
            // callers must test hasMatrix before building directions from them.
            camera.position = game::FieldValue<game::RwV3d>(cam, game::entity::kPlacementPosition);
        }
        return camera;
    }

    bool DamagePed(void* ped, float amount, std::uint32_t weaponType, void* attacker, const game::RwV3d& direction,
                   std::uint32_t nowMs) override {
        // The elemental weapons' ped damage, without their trace line.
        return DamageVardelPed(MakeVardelEntityRef(ped), MakeVardelEntityRef(attacker), weaponType, direction, nowMs,
                               amount);
    }
    void RemovePed(void* ped) override { game::RemovePed(static_cast<game::CPed*>(ped)); }
    void PushPed(void* ped, const game::RwV3d& impulse) override {
        game::EntityVirtualSetFlag10(E(ped), false);
        game::ApplyMoveForce(E(ped), impulse);
    }
    void AddToMovingList(void* physical) override { game::AddToMovingList(E(physical)); }
    void RemoveFromMovingList(void* physical) override { game::RemoveFromMovingList(E(physical)); }

    bool IsPlayerVehicle(void* vehicle, std::int32_t player) override {
        // A player without a vehicle yields null, and null would then compare equal, so the answer
        // has meaning only for a non-null vehicle.
        return game::FindPlayerVehicle(player, true) == vehicle;
    }
    void** TrackedVehicleEntry(std::int32_t index) override {
        // Gives the address of the entry rather than the vehicle in it, so the caller can replace
        // the entry as well as read it. Entries are 4 bytes apart: index 1 lies at the table's
        // start plus 4. The index is not checked here.
        return reinterpret_cast<void**>(static_cast<std::uintptr_t>(game::kTrackedVehicleTable) +
                                        static_cast<std::uintptr_t>(index) * 4);
    }
    bool CanRemoveVehicle(void* vehicle) override { return game::CanVehicleBeDeleted(E(vehicle)); }
    void RemoveVehicle(void* vehicle) override { game::RemoveVehicleWithOccupants(E(vehicle)); }
    void SwitchToRealPhysics(void* vehicle) override { game::SwitchVehicleToRealPhysics(E(vehicle)); }
    std::int32_t TaskType(void* task) override { return game::TaskType(static_cast<game::CTask*>(task)); }
    void* NextTask(void* task) override { return game::TaskNext(static_cast<game::CTask*>(task)); }

    bool CanRemoveObject(void* object) override { return game::CanObjectBeDeleted(E(object)); }
    void RemoveObjectFromWorld(void* object) override { game::RemoveFromWorld(E(object)); }
    void DestroyObject(void* object) override { game::DestroyObject(E(object)); }
    void FreeStaticObject(void* object) override { game::FreeStaticObject(E(object), 1); }
    void ResetDummyOf(void* object) override {
        // The reset goes to the entity linked from the object, not to the object itself. The link
        // is read from the object's memory, so this has to happen before the object is destroyed.
        game::ResetLinkedObject(game::PointerAt<game::CEntity>(object, game::object::kLinked164));
    }
    void ObjectVirtual20(void* object) override { game::ObjectVirtual20(E(object)); }

    void* SkinHierarchy(void* clump) override {
        return game::GetAnimHierarchyFromSkinClump(static_cast<game::RpClump*>(clump));
    }
    void* ClumpHierarchy(void* clump) override {
        return game::GetAnimHierarchyFromClump(static_cast<game::RpClump*>(clump));
    }
    void UpdateBoneMatrices(void* ped) override { game::UpdateRpHAnim(static_cast<game::CPed*>(ped)); }
    // Gives the address of the cache entry, not the hierarchy it holds, so callers can overwrite
    // it as well as compare it.
    void** SkinMatrixCache() override { return reinterpret_cast<void**>(game::SkinMatrixCacheHierarchy()); }
    void UpdateFrameObjects(void* frame) override { game::RwFrameUpdateObjects(static_cast<game::RwFrame*>(frame)); }
    void DrawTriangles(game::RwIm3DVertex* vertices, std::uint32_t count, void* raster, bool additive) override {
        // Raster and destination blend are set on every call because they vary between draws; the
        // other states stay as BeginPortalRenderStates left them. Additive drawing keeps the full
        // destination colour and so only brightens, while the other blend at alpha 64 of 255 keeps
        // about three quarters of it.
        game::RwRenderStateSet(game::rwRENDERSTATETEXTURERASTER, raster);
        game::RwRenderStateSet(game::rwRENDERSTATEDESTBLEND,
                               StateValue(additive ? game::rwBLENDONE : game::rwBLENDINVSRCALPHA));
        // The null matrix means the vertices are already in world space. RenderWare returns null
        // when the transform fails, and drawing or ending is valid only after a successful one. As
        // a triangle list, each three vertices form one triangle, so a quad takes six.
        if (game::RwIm3DTransform(vertices, count, nullptr, 0x19) != nullptr) {
            game::RwIm3DRenderPrimitive(game::rwPRIMTYPETRILIST);
            game::RwIm3DEnd();
        }
    }
    // The effects' defaults; each portal draw then sets its own destination blend.
    void BeginPortalRenderStates() override { states_.emplace(GameRenderStateAccess(), &SetEffectRenderStates); }
    // Destroying the scope is what puts the saved states back; with none held this does nothing.
    // There is room for one scope, so pairs do not nest: a second begin ends the first scope
    // before opening its own.
    void EndPortalRenderStates() override { states_.reset(); }
    void AddPointLight(const game::RwV3d& position, float radius, float r, float g, float b) override {
        game::AddPointLight(position, radius, r, g, b);
    }

    void Trace(const char* event, std::uint32_t timeMs, std::int32_t target, const game::RwV3d& p) override {
        WriteQuellothTrace(event, timeMs, target, p);
    }

private:
    // Held from BeginPortalRenderStates to EndPortalRenderStates.
    std::optional<RenderStateScope> states_;
};

// Kept past the module's static destructors, as the state is: the teardown at unload puts the
// portal's work back through it.
constinit weaponlib::KeptForTheModulesLife<GameOfQuelloth> gameOfQuelloth;

}  // namespace

// Hands out the same object on each call, as the interface, so users depend on no Windows or game
// types from here. They share its one set of saved render states and must not delete it.
QuellothGame& GameQuellothGame() { return gameOfQuelloth.Get(); }

}  // namespace ombrix
