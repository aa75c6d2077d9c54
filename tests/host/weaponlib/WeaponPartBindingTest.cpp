/*
 * Runs weaponlib::BindWeaponParts against hand-built clumps and checks what it binds or which
 * PartBindRefusal it returns. The binding tests build a FakeClump frame by frame, then pass on the
 * ClumpWalker from its Walker(), whose callbacks go through the fake's own tables and report to
 * NoteFrameName and NoteFrameAtomic. The clump has to be complete before Walker() is called,
 * because the atomic count is copied at that moment, and it has to outlive the walker, which keeps
 * a pointer to it.
 */
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "weaponlib/motion/WeaponPartBinding.h"

using weaponlib::PartBindRefusal;

namespace {

// A clump as RenderWare would show it to the binding: frames with names and parents, atomics on frames.
struct FakeClump {
    // A deque, since emplace_back at its end leaves the addresses of earlier elements valid. Frame
    // pointers serve as map keys, parents and expected results, so a reallocating vector would
    // break them.
    std::deque<game::RwFrame> frames;
    std::map<const game::RwFrame*, std::string> names;
    std::map<const game::RwFrame*, std::vector<game::RwFrame*>> children;
    std::deque<game::RpAtomic> atomics;
    game::RwFrame* root;

    FakeClump() { root = AddFrame(nullptr, nullptr); }

    game::RwFrame* AddFrame(game::RwFrame* parent, const char* name) {
        game::RwFrame& frame = frames.emplace_back();
        frame.object.parent = parent;
        // A null name leaves no entry and Walk then reports null, while an empty string is stored
        // and reported as such, so the two kinds of nameless frame stay distinct.
        if (name != nullptr) names[&frame] = name;
        if (parent != nullptr) children[parent].push_back(&frame);
        return &frame;
    }
    game::RpAtomic* AddAtomic(game::RwFrame* frame) {
        game::RpAtomic& atomic = atomics.emplace_back();
        atomic.object.parent = frame;
        return &atomic;
    }

    // Depth first below a frame, as the frame callback recursing through RwFrameForAllChildren does.
    void Walk(game::RwFrame* frame, weaponlib::FrameNameSearch& search) {
        // The lookup inserts an empty list for a leaf, also during the recursion. References into
        // a std::map survive insertion, so the outer loops can go on.
        for (game::RwFrame* child : children[frame]) {
            const auto name = names.find(child);
            weaponlib::NoteFrameName(search, child, name == names.end() ? nullptr : name->second.c_str());
            Walk(child, search);
        }
    }

    weaponlib::ClumpWalker Walker() {
        weaponlib::ClumpWalker walker;
        walker.context = this;
        walker.root = root;
        walker.atomicCount = static_cast<std::int32_t>(atomics.size());
        walker.findFrames = [](void* context, weaponlib::FrameNameSearch& search) {
            auto* clump = static_cast<FakeClump*>(context);
            clump->Walk(clump->root, search);
        };
        walker.findAtomics = [](void* context, weaponlib::FrameAtomicSearch& search) {
            for (game::RpAtomic& atomic : static_cast<FakeClump*>(context)->atomics) {
                weaponlib::NoteFrameAtomic(search, &atomic, game::RpAtomicGetFrame(&atomic));
            }
        };
        walker.parentOf = [](void*, const game::RwFrame* frame) { return game::RwFrameGetParent(frame); };
        return walker;
    }
};

const std::vector<std::string> kParts{"bolt", "magazine"};

}  // namespace

TEST(BindWeaponParts, BindsEachPartToItsFrameAndAtomicInPartOrder) {
    FakeClump clump;
    // Frames and atomics are added in the opposite order to kParts, so a result in clump order
    // would fail the comparisons below.
    game::RwFrame* magazine = clump.AddFrame(clump.root, "magazine");
    game::RwFrame* bolt = clump.AddFrame(clump.root, "bolt");
    clump.AddFrame(clump.root, nullptr);  // unnamed frames are passed over
    clump.AddFrame(clump.root, "");
    clump.AddFrame(bolt, "Magazine");     // names compare case-sensitively
    game::RpAtomic* magazineAtomic = clump.AddAtomic(magazine);
    game::RpAtomic* boltAtomic = clump.AddAtomic(bolt);
    weaponlib::PartBindings out;
    ASSERT_EQ(weaponlib::BindWeaponParts(kParts, true, clump.Walker(), out), PartBindRefusal::None);
    EXPECT_EQ(out.frames, (std::vector<game::RwFrame*>{bolt, magazine}));
    EXPECT_EQ(out.atomics, (std::vector<game::RpAtomic*>{boltAtomic, magazineAtomic}));

    // Lumvex's reload model binds frames only.
    weaponlib::PartBindings framesOnly;
    ASSERT_EQ(weaponlib::BindWeaponParts(kParts, false, clump.Walker(), framesOnly), PartBindRefusal::None);
    EXPECT_EQ(framesOnly.frames.size(), 2u);
    EXPECT_TRUE(framesOnly.atomics.empty());
}

TEST(BindWeaponParts, RefusesEveryBrokenClump) {
    struct Case {
        const char* what;
        void (*build)(FakeClump&);
        PartBindRefusal expected;
        bool bindAtomics = true;
    };
    const Case cases[] = {
        {"one atomic more than the parts",
         [](FakeClump& c) {
             c.AddAtomic(c.AddFrame(c.root, "bolt"));
             c.AddAtomic(c.AddFrame(c.root, "magazine"));
             // Three atomics for two parts. Both parts are otherwise in order, which leaves the
             // count as the only ground for refusal.
             c.AddAtomic(c.root);
         },
         PartBindRefusal::AtomicCount},
        {"one atomic fewer than the parts, frames only",
         [](FakeClump& c) {
             // One atomic for two parts is refused although no atomics are to be bound: the count
             // is judged either way.
             c.AddAtomic(c.AddFrame(c.root, "bolt"));
             c.AddFrame(c.root, "magazine");
         },
         PartBindRefusal::AtomicCount, false},
        {"no frame of the name",
         [](FakeClump& c) {
             c.AddAtomic(c.AddFrame(c.root, "bolt"));
             // Two atomics keep the count right, and the name is one letter short, so a prefix
             // match must not pass.
             c.AddAtomic(c.AddFrame(c.root, "magazin"));
         },
         PartBindRefusal::NoFrame},
        {"part frame is a grandchild of the root",
         [](FakeClump& c) {
             game::RwFrame* body = c.AddFrame(c.root, "bolt");
             c.AddAtomic(body);
             c.AddAtomic(c.AddFrame(body, "magazine"));
         },
         PartBindRefusal::NotChildOfRoot},
        {"two frames of the same name, one deep below",
         [](FakeClump& c) {
             c.AddAtomic(c.AddFrame(c.root, "bolt"));
             game::RwFrame* magazine = c.AddFrame(c.root, "magazine");
             c.AddAtomic(magazine);
             // The second bolt sits two levels below magazine, under an unnamed frame, so the
             // first match must not end the search.
             c.AddFrame(c.AddFrame(magazine, nullptr), "bolt");
         },
         PartBindRefusal::DuplicateFrame},
        {"a part frame carrying two atomics",
         [](FakeClump& c) {
             game::RwFrame* bolt = c.AddFrame(c.root, "bolt");
             c.AddAtomic(bolt);
             // Two atomics in total satisfy the count. The magazine frame has none, yet the shared
             // bolt frame is what gets reported.
             c.AddAtomic(bolt);
             c.AddFrame(c.root, "magazine");
         },
         PartBindRefusal::SharedFrame},
        {"a part frame without an atomic",
         [](FakeClump& c) {
             c.AddAtomic(c.AddFrame(c.root, "bolt"));
             c.AddFrame(c.root, "magazine");
             // The atomic on the root keeps the count at two, so the refusal comes from the bare
             // magazine frame.
             c.AddAtomic(c.root);
         },
         PartBindRefusal::NoAtomic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeClump clump;
        c.build(clump);
        weaponlib::PartBindings out;
        // One entry is put in beforehand, so that clearing the output or appending to it on a
        // refusal would change the size.
        out.frames.push_back(nullptr);
        EXPECT_EQ(weaponlib::BindWeaponParts(kParts, c.bindAtomics, clump.Walker(), out), c.expected);
        EXPECT_EQ(out.frames.size(), 1u);  // untouched
    }
}

TEST(BindWeaponParts, AtomicCountMustMatchExactly) {
    EXPECT_EQ(weaponlib::JudgeAtomicCount(2, 2), PartBindRefusal::None);
    // In both refused pairs the first number is one less than the second, here from below zero.
    // The table above covers one too many.
    EXPECT_EQ(weaponlib::JudgeAtomicCount(-1, 0), PartBindRefusal::AtomicCount);
    EXPECT_EQ(weaponlib::JudgeAtomicCount(0, 1), PartBindRefusal::AtomicCount);
}
