/*
 * Keeps animation blocks and hierarchies in the game's own tables and answers the game's lookup,
 * loading and blending calls from them. Loading a file or installing the stock blocks goes through
 * AddBlock, which appends to both tables; the lookups then return pointers into them, and blending
 * turns such a pointer into an association on a clump's list. Animation names and associations
 * live in one State shared by all the functions, with names indexed exactly like the hierarchy
 * table. Blend amounts stand still until AdvanceAnimations is called, which also removes faded
 * associations and runs their callbacks.
 */
#include "tests/gamehost/fakes/FakeAnimationManager.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <deque>
#include <map>

#include "game/AnimManager.h"
#include "tests/fixtures/LoadOverLoadedBlockListener.h"
#include "tests/gamehost/fakes/FakeRenderWare.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"

namespace gamehost {

namespace {

namespace blk = game::anim_block;
namespace assoc = game::anim_association;

constexpr std::size_t kBlockNameBytes = 16;
constexpr std::uint32_t kAssociationBytes = 0x3C;
constexpr std::uint32_t kCallbackType = 0x30;

// The bytes in the game's layout must stay the first member: Of and Handle cast between the two
// pointer types, so the game's offsets count from the start of this struct. The clump behind them
// is the fake's own note, used to find the list again.
struct Association {
    alignas(4) std::uint8_t bytes[kAssociationBytes] = {};
    game::RpClump* clump = nullptr;
};

// Associations sit in a deque because adding at its end never moves the elements already there;
// the lists and the handles given out are plain pointers to them. Nothing is erased from it, so a
// handle stays readable after its association has left its list.
struct State {
    std::array<std::string, game::anim_manager::kMaxAnimations> hierarchyNames;
    std::deque<Association> associations;
    std::map<game::RpClump*, std::vector<Association*>> lists;  // newest first
};
State& S() {
    static State state;
    return state;
}

// Copying bytes instead of casting the pointer keeps reads at arbitrary offsets free of alignment
// and aliasing trouble.
template <class T>
T Get(const void* object, std::uint32_t offset) {
    T value;
    std::memcpy(&value, static_cast<const std::uint8_t*>(object) + offset, sizeof value);
    return value;
}
template <class T>
void Put(void* object, std::uint32_t offset, T value) {
    std::memcpy(static_cast<std::uint8_t*>(object) + offset, &value, sizeof value);
}

std::int32_t& BlocksInUse() { return GameValue<std::int32_t>(game::anim_manager::kBlocksInUse); }
std::int32_t& AnimationsInUse() { return GameValue<std::int32_t>(game::anim_manager::kAnimationsInUse); }

// Case is ignored, so "PED" finds "ped", and a null name matches nothing. The casts to unsigned
// char are needed because tolower is undefined for negative char values.
bool SameName(const std::string& a, const char* b) {
    if (b == nullptr || a.size() != std::strlen(b)) return false;
    return std::equal(a.begin(), a.end(), b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The length is bounded because a name that fills all 16 bytes has no terminator.
std::string BlockName(std::int32_t index) {
    const char* name = reinterpret_cast<const char*>(game::AnimBlockAt(index));
    return std::string(name, strnlen(name, kBlockNameBytes));
}

std::int32_t FindBlock(const char* name) {
    for (std::int32_t i = 0; i < BlocksInUse(); ++i) {
        if (SameName(BlockName(i), name)) return i;
    }
    return -1;
}

// Adds a loaded block whose animations are appended to the hierarchy table. A block of that name
// that is still loaded is left as it is, animations and all, as the game's loader leaves it.
std::int32_t AddBlock(const std::string& name, const std::vector<std::pair<std::string, float>>& animations) {
    // Three cases follow: a loaded block is returned untouched, a known but unloaded one is filled
    // again under its old index, and an unknown name takes the next free index.
    std::int32_t index = FindBlock(name.c_str());
    if (index >= 0 && BlockLoaded(index)) return index;
    if (index < 0) index = BlocksInUse()++;
    auto* block = reinterpret_cast<std::uint8_t*>(game::AnimBlockAt(index));
    // Only the name is wiped, so a block that is filled again keeps its reference count.
    std::memset(block, 0, kBlockNameBytes);
    // At most 15 characters are copied, which leaves the last byte zero as the terminator.
    std::memcpy(block, name.data(), std::min(name.size(), kBlockNameBytes - 1));
    Put<std::uint8_t>(block, blk::kLoaded, 1);
    // The start of the range has to be read before the loop raises the counter. On empty tables
    // "ped" gets first 0 and count 2, and "shotgun" then gets first 2 and count 1.
    Put<std::int32_t>(block, blk::kFirstAnimation, AnimationsInUse());
    Put<std::int32_t>(block, blk::kAnimationCount, static_cast<std::int32_t>(animations.size()));
    for (const auto& [animName, length] : animations) {
        // The same index serves the name array and the hierarchy table; GetAnimation and
        // AssociationAnimation depend on that.
        const std::int32_t h = AnimationsInUse()++;
        S().hierarchyNames[static_cast<std::size_t>(h)] = animName;
        Put<float>(game::AnimHierarchyAt(h), game::anim_hierarchy::kTotalLength, length);
    }
    return index;
}

// Names in the file are 24-byte fields that may lack a terminator; a field running past the end of
// the data gives an empty name.
std::string FixedName(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    if (offset + 24 > bytes.size()) return {};
    const char* start = reinterpret_cast<const char*>(bytes.data() + offset);
    return std::string(start, strnlen(start, 24));
}

// A read past the end gives 0, so a count missing from a cut-off file ends its loop at once.
std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return offset + 4 <= bytes.size() ? Get<std::uint32_t>(bytes.data(), static_cast<std::uint32_t>(offset)) : 0;
}

// Reads the ANP3 files of the weapons: a block of animations, each a list of objects with rotation
// keys (20 bytes: four floats and the time; 32 with a translation for frame type 2). The length is
// the latest key time.
void LoadAnp3(const std::vector<std::uint8_t>& bytes) {
    // The file header is 36 bytes: the block name sits at 8 and the animation count at 32, and the
    // first animation follows at 36.
    if (bytes.size() < 36 || std::memcmp(bytes.data(), "ANP3", 4) != 0) return;
    std::vector<std::pair<std::string, float>> animations;
    std::size_t at = 36;
    const std::uint32_t count = U32At(bytes, 32);
    // Counts come from the file, so these loops also stop when the next header or key would not
    // fit in the data.
    for (std::uint32_t a = 0; a < count && at + 36 <= bytes.size(); ++a) {
        const std::string name = FixedName(bytes, at);
        const std::uint32_t objects = U32At(bytes, at + 24);
        at += 36;
        float length = 0.0f;
        // An object header is 36 bytes too, with the frame type at 24 and the key count at 28. For
        // an object at 72 with two 20-byte keys, the keys start at 108 and 128, the times are read
        // at 124 and 144, and the next object begins at 148.
        for (std::uint32_t o = 0; o < objects && at + 36 <= bytes.size(); ++o) {
            const std::uint32_t keys = U32At(bytes, at + 28);
            const std::size_t stride = U32At(bytes, at + 24) == 2 ? 32 : 20;
            at += 36;
            for (std::uint32_t k = 0; k < keys && at + stride <= bytes.size(); ++k, at += stride) {
                // The time follows four floats in both key sizes, hence the fixed offset 16.
                length = std::max(length, Get<float>(bytes.data(), static_cast<std::uint32_t>(at + 16)));
            }
        }
        animations.emplace_back(name, length);
    }
    const std::string blockName = FixedName(bytes, 8);
    const std::int32_t existing = FindBlock(blockName.c_str());
    // This has to be noted before AddBlock, which returns quietly for a loaded block and drops the
    // new animations.
    if (existing >= 0 && BlockLoaded(existing)) fixtures::NoteLoadOverLoadedBlock(blockName);
    AddBlock(blockName, animations);
}

// Every scenario: one whose modules hand the game's loader a file while its block is still loaded fails.
const bool loadsOverLoadedBlocksWatched = fixtures::WatchLoadsOverLoadedBlocks();

// Valid only for handles that BlendAnimation created, since the cast assumes a whole Association
// behind the pointer.
Association& Of(game::CAnimBlendAssociation* association) { return *reinterpret_cast<Association*>(association); }
game::CAnimBlendAssociation* Handle(Association* a) { return reinterpret_cast<game::CAnimBlendAssociation*>(a); }

// A null name is recorded as an empty text and finds no block, so the caller gets null.
game::CAnimBlock* GAME_CDECL GetAnimationBlock(const char* name) {
    RecordCall(0x4D3940, {}, name ? name : "");
    const std::int32_t index = FindBlock(name);
    return index < 0 ? nullptr : game::AnimBlockAt(index);
}

std::int32_t GAME_CDECL GetAnimationBlockIndex(const char* name) {
    RecordCall(0x4D3990, {}, name ? name : "");
    return FindBlock(name);
}

void GAME_CDECL AddAnimBlockRef(std::int32_t index) {
    RecordCall(kAddAnimBlockRef, {Word(index)});
    auto* block = game::AnimBlockAt(index);
    Put<std::int16_t>(block, blk::kReferences, static_cast<std::int16_t>(Get<std::int16_t>(block, blk::kReferences) + 1));
}

// The count just drops by one; the block stays loaded even at zero, and the index is not checked.
void GAME_CDECL RemoveAnimBlockRef(std::int32_t index) {
    RecordCall(kRemoveAnimBlockRef, {Word(index)});
    auto* block = game::AnimBlockAt(index);
    Put<std::int16_t>(block, blk::kReferences, static_cast<std::int16_t>(Get<std::int16_t>(block, blk::kReferences) - 1));
}

// Only the block's own range is searched, so an animation of the same name in another block is not
// found.
game::CAnimBlendHierarchy* GAME_CDECL GetAnimation(const char* name, const game::CAnimBlock* block) {
    RecordCall(0x4D42F0, {Word(block)}, name ? name : "");
    if (block == nullptr) return nullptr;
    const std::int32_t first = Get<std::int32_t>(block, blk::kFirstAnimation);
    const std::int32_t count = Get<std::int32_t>(block, blk::kAnimationCount);
    for (std::int32_t i = first; i < first + count; ++i) {
        if (SameName(S().hierarchyNames[static_cast<std::size_t>(i)], name)) return game::AnimHierarchyAt(i);
    }
    return nullptr;
}

// The call is recorded even when no bytes can be taken from the stream; the compression arguments
// have no other effect.
void GAME_CDECL LoadAnimFile(game::RwStream* stream, bool compress, const char (*uncompressed)[32]) {
    RecordCall(kLoadAnimFile, {Word(stream), Word(compress), Word(uncompressed)});
    std::vector<std::uint8_t> bytes;
    if (TakeStreamRest(stream, bytes)) LoadAnp3(bytes);
}

// Each successful call makes a new association, even for a hierarchy already on the clump, and
// leaves the others' blending alone.
game::CAnimBlendAssociation* GAME_CDECL BlendAnimation(game::RpClump* clump, game::CAnimBlendHierarchy* hierarchy,
                                                       std::int32_t flags, float blendDelta) {
    RecordCall(kBlendAnimation, {Word(clump), Word(hierarchy), Word(flags), Word(blendDelta)});
    if (clump == nullptr || hierarchy == nullptr) return nullptr;
    Association& a = S().associations.emplace_back();
    a.clump = clump;
    Put<void*>(a.bytes, assoc::kHierarchy, hierarchy);
    // A positive delta fades in from 0: with delta 4 the animation is at full weight after 0.25 s.
    // With a zero or negative delta it starts at full weight.
    Put<float>(a.bytes, assoc::kBlendAmount, blendDelta > 0.0f ? 0.0f : 1.0f);
    Put<float>(a.bytes, assoc::kBlendDelta, blendDelta);
    Put<float>(a.bytes, assoc::kSpeed, 1.0f);
    Put<std::uint16_t>(a.bytes, assoc::kFlags, static_cast<std::uint16_t>(flags | assoc::kFlagPlaying));
    auto& list = S().lists[clump];
    list.insert(list.begin(), &a);
    return Handle(&a);
}

// Uses find rather than the index operator, so asking about an unknown clump does not add an empty
// list.
game::CAnimBlendAssociation* GAME_CDECL FirstAssociation(game::RpClump* clump) {
    const auto found = S().lists.find(clump);
    return found == S().lists.end() || found->second.empty() ? nullptr : Handle(found->second.front());
}

// An association that has left its list has no successor, so a caller walking the list must fetch
// the next one before the current one is removed.
game::CAnimBlendAssociation* GAME_CDECL NextAssociation(game::CAnimBlendAssociation* association) {
    auto& list = S().lists[Of(association).clump];
    const auto at = std::find(list.begin(), list.end(), &Of(association));
    return at == list.end() || at + 1 == list.end() ? nullptr : Handle(*(at + 1));
}

// There is room for one callback, so a second call replaces the first. Without a call the pointer
// stays null from the zeroed bytes and nothing is run on removal.
void GAME_THISCALL SetFinishCallback(game::CAnimBlendAssociation* association, game::AnimationFinishCallback callback,
                                     void* data) {
    RecordCall(0x4CEBC0, {Word(association), Word(reinterpret_cast<void*>(callback)), Word(data)});
    Put<std::uint32_t>(Of(association).bytes, kCallbackType, 1);
    Put(Of(association).bytes, assoc::kFinishCallback, callback);
    Put<void*>(Of(association).bytes, assoc::kCallbackData, data);
}

// The time is only stored; AdvanceAnimations does not move it.
void GAME_THISCALL SetCurrentTime(game::CAnimBlendAssociation* association, float seconds) {
    RecordCall(0x4CEA80, {Word(association), Word(seconds)});
    Put<float>(Of(association).bytes, assoc::kCurrentTime, seconds);
}

}  // namespace

// The stock blocks are added first, so on empty tables they take indices 0 and 1 and later files
// start at kStockBlocks.
void InstallFakeAnimationManager() {
    AddBlock("ped", {{"walk_player", 1.0f}, {"run_player", 0.8f}});
    AddBlock("shotgun", {{"shotgun_fire", 0.5f}});
    PlaceRoutine(0x4D3940, &GetAnimationBlock);
    PlaceRoutine(0x4D3990, &GetAnimationBlockIndex);
    PlaceRoutine(kAddAnimBlockRef, &AddAnimBlockRef);
    PlaceRoutine(kRemoveAnimBlockRef, &RemoveAnimBlockRef);
    PlaceRoutine(0x4D42F0, &GetAnimation);
    PlaceRoutine(kLoadAnimFile, &LoadAnimFile);
    PlaceRoutine(kBlendAnimation, &BlendAnimation);
    PlaceRoutine(0x4D15E0, &FirstAssociation);
    PlaceRoutine(0x4D6AB0, &NextAssociation);
    PlaceRoutine(0x4CEBC0, &SetFinishCallback);
    PlaceRoutine(0x4CEA80, &SetCurrentTime);
}

std::int32_t BlockIndex(const std::string& name) { return FindBlock(name.c_str()); }
std::int16_t BlockReferences(std::int32_t index) { return Get<std::int16_t>(game::AnimBlockAt(index), blk::kReferences); }
bool BlockLoaded(std::int32_t index) { return Get<std::uint8_t>(game::AnimBlockAt(index), blk::kLoaded) != 0; }

// Returns a copy, newest first, which later blending or removal does not change.
std::vector<game::CAnimBlendAssociation*> Associations(game::RpClump* clump) {
    std::vector<game::CAnimBlendAssociation*> out;
    for (Association* a : S().lists[clump]) out.push_back(Handle(a));
    return out;
}

// The hierarchy's distance from the first table entry, divided by the entry size, gives the index
// of its name; an index outside the name array throws.
std::string AssociationAnimation(game::CAnimBlendAssociation* association) {
    auto* hierarchy = Get<std::uint8_t*>(Of(association).bytes, assoc::kHierarchy);
    const auto index = (hierarchy - reinterpret_cast<std::uint8_t*>(game::AnimHierarchyAt(0))) /
                       static_cast<std::ptrdiff_t>(game::anim_manager::kHierarchySize);
    return S().hierarchyNames.at(static_cast<std::size_t>(index));
}

float AssociationBlendAmount(game::CAnimBlendAssociation* association) {
    return Get<float>(Of(association).bytes, assoc::kBlendAmount);
}
float AssociationBlendDelta(game::CAnimBlendAssociation* association) {
    return Get<float>(Of(association).bytes, assoc::kBlendDelta);
}
std::uint16_t AssociationFlags(game::CAnimBlendAssociation* association) {
    return Get<std::uint16_t>(Of(association).bytes, assoc::kFlags);
}

// Removal takes a second pass because erasing inside the first loop would invalidate its iterator.
void AdvanceAnimations(float seconds) {
    for (auto& [clump, list] : S().lists) {
        std::vector<Association*> removed;
        for (Association* a : list) {
            const float delta = Get<float>(a->bytes, assoc::kBlendDelta);
            // From amount 1 with delta -4, a step of 0.25 s reaches 0; the clamp keeps a longer
            // step from going below it.
            const float amount = std::clamp(Get<float>(a->bytes, assoc::kBlendAmount) + delta * seconds, 0.0f, 1.0f);
            Put<float>(a->bytes, assoc::kBlendAmount, amount);
            const auto flags = Get<std::uint16_t>(a->bytes, assoc::kFlags);
            // The delta must be negative, so an animation resting at 0 is kept, as is a faded one
            // without the flag.
            if (amount <= 0.0f && delta < 0.0f && (flags & assoc::kFlagRemoveWhenBlendedOut)) removed.push_back(a);
        }
        for (Association* a : removed) {
            // The association leaves the list before its callback runs, so a callback that walks
            // the clump does not meet it. The callback may also blend onto this clump, since the
            // loop runs over the separate removed vector.
            list.erase(std::find(list.begin(), list.end(), a));
            const auto callback = Get<game::AnimationFinishCallback>(a->bytes, assoc::kFinishCallback);
            if (callback != nullptr) callback(Handle(a), Get<void*>(a->bytes, assoc::kCallbackData));
        }
    }
}

}  // namespace gamehost
