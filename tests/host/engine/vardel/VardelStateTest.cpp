/*
 * Checks the state side of the elemental hits: the validator for the animation file, references to
 * game entities, and the loader that brings the animation block into the game. Validator tests
 * take a good file and break one thing in it. Loader tests run against a fake game that serves
 * files from memory and counts opens, streams and references, so a missed release or a second load
 * shows in the counters. Outcomes are also read from the shared Vardels() state, such as
 * lastError.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/FieldAccess.h"
#include "ombrix/engine/vardel/state/VardelEntity.h"
#include "ombrix/engine/vardel/state/VardelHitAnimations.h"
#include "ombrix/engine/vardel/state/VardelHitIfp.h"
#include "ombrix/engine/vardel/state/VardelPresentation.h"
#include "tests/fixtures/BinaryStore.h"
#include "tests/fixtures/FakeVardelGame.h"
#include "tests/fixtures/VardelHitIfpWriter.h"

namespace {

using fixtures::StoreF32;
using fixtures::StoreU32;
using fixtures::VardelFrameOffset;
using fixtures::VardelObjectOffset;
using ombrix::Vardels;

bool Valid(const std::vector<std::uint8_t>& bytes) {
    // Starts at a third value, so validation has to write it both ways: null for a good file, the
    // constant for a bad one. The check below compares addresses, not text.
    const char* error = "unset";
    const bool ok = ombrix::ValidateVardelHitIfp(bytes.data(), bytes.size(), &error);
    EXPECT_EQ(error, ok ? nullptr : ombrix::kInvalidVardelHitIfp);
    return ok;
}

TEST(VardelHitIfp, KeepsEveryRuleJustInsideAndRejectsJustOutside) {
    const fixtures::VardelHitIfpShape shape{3};
    const auto good = fixtures::WriteVardelHitIfp(shape);
    ASSERT_TRUE(Valid(good));
    struct Case {
        const char* what;
        std::size_t offset;
        float value;
        bool accepted;
    };
    // Frames are indexed from 0, so 2 is the last of three keys. Within a frame the four
    // quaternion floats come first, the time is at 16 and the translation at 20, 24 and 28.
    const std::size_t lastFire = VardelFrameOffset(shape, 0, 5, 2) + 16;
    const std::size_t root = VardelFrameOffset(shape, 4, 0, 1);
    // The figures in the quaternion names are squares: 1.015 squared is about 1.03 and 0.995
    // squared about 0.99. Other rows step over a limit, such as root z 0.4 accepted and 0.41
    // refused.
    const Case cases[] = {
        {"fire last key 1.63", lastFire, 1.63f, false},
        {"fire last key 1.64", lastFire, 1.64f, true},
        {"root x 0.0001", root + 20, 0.0001f, false},
        {"root x 0.000005", root + 20, 0.000005f, true},
        {"root z -1.35", root + 28, -1.35f, true},
        {"root z 0.4", root + 28, 0.4f, true},
        {"root z 0.41", root + 28, 0.41f, false},
        {"first key 0.0002", VardelFrameOffset(shape, 1, 3, 0) + 16, 0.0002f, false},
        {"key not after previous", VardelFrameOffset(shape, 1, 3, 1) + 16, 0.0f, false},
        {"quaternion length 1.03", VardelFrameOffset(shape, 2, 7, 1) + 12, 1.015f, false},
        {"quaternion length 0.99", VardelFrameOffset(shape, 2, 7, 1) + 12, 0.995f, true},
        {"nan translation", root + 24, std::nanf(""), false},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        StoreF32(bytes, c.offset, c.value);
        EXPECT_EQ(Valid(bytes), c.accepted) << c.what;
    }
}

TEST(VardelHitIfp, RejectsBrokenStructure) {
    const fixtures::VardelHitIfpShape shape{2};
    const auto good = fixtures::WriteVardelHitIfp(shape);
    auto longer = good;
    longer.push_back(0);
    // The size at offset 4 counts the bytes after the first eight. It is corrected here so that
    // the extra byte itself is refused, not a size that disagrees.
    StoreU32(longer, 4, static_cast<std::uint32_t>(longer.size() - 8));
    EXPECT_FALSE(Valid(longer));

    auto duplicateBone = good;
    StoreU32(duplicateBone, VardelObjectOffset(shape, 3, 2) + 32, 1);
    EXPECT_FALSE(Valid(duplicateBone));

    auto wrongName = good;
    // Sixteen bytes cover the fifteen characters and the ending zero. The name is a known one, but
    // it is that of kind 0, variant 0, so a name in the wrong place is refused too.
    std::memcpy(wrongName.data() + fixtures::VardelAnimationOffset(shape, 5), "vardel_fire_hit", 16);
    EXPECT_FALSE(Valid(wrongName));

    auto huge = good;
    // Multiplied by a frame size in 32 bits, a count this large would wrap round and could look
    // small.
    StoreU32(huge, VardelObjectOffset(shape, 15, 31) + 28, 0xFFFFFFFFu);
    EXPECT_FALSE(Valid(huge));

    auto rootType = good;
    StoreU32(rootType, VardelObjectOffset(shape, 0, 0) + 24, 1);
    EXPECT_FALSE(Valid(rootType));

    for (std::size_t cut : {std::size_t{0}, std::size_t{71}, std::size_t{72}, good.size() / 2, good.size() - 1}) {
        std::vector<std::uint8_t> prefix(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        // A prefix that has a size field gets a matching size, so the refusal comes from the
        // missing content.
        if (prefix.size() >= 8) StoreU32(prefix, 4, static_cast<std::uint32_t>(prefix.size() - 8));
        EXPECT_FALSE(Valid(prefix)) << cut;
    }
}

TEST(VardelHitIfp, NamesByKindAndVariant) {
    EXPECT_STREQ(ombrix::VardelHitAnimationName(0, 0), "vardel_fire_hit");
    EXPECT_STREQ(ombrix::VardelHitAnimationName(2, 1), "vardel_lightning_hit_f");
    EXPECT_STREQ(ombrix::VardelHitAnimationName(3, 3), "vardel_wind_hit_h");
    EXPECT_STREQ(ombrix::VardelHitAnimationName(1, 2), "vardel_ice_hit_cj");
    EXPECT_STREQ(ombrix::VardelHitAnimationName(4, 0), "");
    EXPECT_STREQ(ombrix::VardelHitAnimationName(0, 4), "");
}

TEST(VardelEntityRef, ResolvesOnlyTheSameLiveEntity) {
    fixtures::FakeVardelGame g;
    void* ped = g.AddPed({0, 0, 0});
    const ombrix::VardelEntityRef ref = ombrix::MakeVardelEntityRef(ped);
    EXPECT_EQ(ref.kind, 0u);
    EXPECT_EQ(ref.handle, g.Handle(ped));
    EXPECT_EQ(ombrix::ResolveVardelEntityRef(ref), ped);

    // The new entity sits at the same address, so only the handle tells it from the old one.
    void* other = g.ReuseSlot(ped);
    EXPECT_EQ(other, ped);
    EXPECT_EQ(ombrix::ResolveVardelEntityRef(ref), nullptr);

    void* car = g.AddVehicle({0, 0, 0});
    const ombrix::VardelEntityRef carRef = ombrix::MakeVardelEntityRef(car);
    EXPECT_EQ(carRef.kind, 1u);
    // The pointer is still the same, but with this bit set the car neither resolves nor gets a new
    // reference.
    game::ByteAt(car, 0x1D) |= 0x08;
    EXPECT_EQ(ombrix::ResolveVardelEntityRef(carRef), nullptr);
    EXPECT_EQ(ombrix::MakeVardelEntityRef(car).handle, -1);
    EXPECT_EQ(ombrix::MakeVardelEntityRef(nullptr).handle, -1);
}

TEST(VardelEntityRef, SafeNormalizeFallsBackToUp) {
    // 3, 0, 4 has length 5. The inputs below have no usable direction: zero, too short at 0.0005,
    // and not a number, which a plain less-than test on the length would let through.
    const ombrix::V3 n = ombrix::SafeNormalize(3, 0, 4);
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);
    for (ombrix::V3 v : {ombrix::V3{0, 0, 0}, ombrix::V3{0.0005f, 0, 0}, ombrix::V3{std::nanf(""), 1, 0}}) {
        const ombrix::V3 f = ombrix::SafeNormalize(v);
        EXPECT_EQ(f.x, 0.0f);
        EXPECT_EQ(f.y, 1.0f);
        EXPECT_EQ(f.z, 0.0f);
    }
}

class VardelLoader : public ::testing::Test {
protected:
    void SetUp() override {
        g.animation.files[L"assets\\wvardelhit.ifp"] = fixtures::WriteVardelHitIfp();
        fixtures::MakeVardelPresentationReady();
    }
    bool Load() { return ombrix::LoadVardelHitAnimations(L"assets"); }
    const char* Error() { return Vardels().lastError; }
    fixtures::FakeVardelGame g;
};

TEST_F(VardelLoader, LoadsOnceAndReferencesOnce) {
    ASSERT_TRUE(Load()) << Error();
    ASSERT_TRUE(Load());
    // The second call finds the block already held and opens nothing. The open counts are back at
    // 0, so file and stream were both closed.
    EXPECT_EQ(g.animation.streamsOpened, 1);
    EXPECT_EQ(g.animation.addReferenceCalls, 1);
    EXPECT_EQ(g.animation.streamsOpen, 0);
    EXPECT_EQ(g.animation.filesOpen, 0);
    for (std::uint32_t k = 0; k < 4; ++k) EXPECT_TRUE(ombrix::IsVardelKindReady(k));
}

TEST_F(VardelLoader, FailsWithItsSentence) {
    struct Case {
        const char* what;
        void (*arrange)(fixtures::FakeVardelGame&);
        const char* error;
    };
    // A file of 71 bytes gets the missing sentence and not the validator's, so its size is judged
    // before its content. Four kinds with four variants make 16 animations, hence 15 in the block
    // is a wrong layout.
    const Case cases[] = {
        {"another mod", [](fixtures::FakeVardelGame& g) { g.animation.AddLoadedBlock("WVARDELHIT", "x", 1.0f); },
         "Animation block wvardelhit belongs to another mod."},
        {"blocks", [](fixtures::FakeVardelGame& g) { g.animation.blocksInUse = 180; },
         "GTA animation capacity is exhausted."},
        {"animations", [](fixtures::FakeVardelGame& g) { g.animation.animationsInUse = 2485; },
         "GTA animation capacity is exhausted."},
        {"missing", [](fixtures::FakeVardelGame& g) { g.animation.files.clear(); },
         "Common vardel victim animation wvardelhit.ifp is missing or invalid."},
        {"small", [](fixtures::FakeVardelGame& g) { g.animation.files[L"assets\\wvardelhit.ifp"].resize(71); },
         "Common vardel victim animation wvardelhit.ifp is missing or invalid."},
        {"read", [](fixtures::FakeVardelGame& g) { g.animation.readFails = true; }, "Cannot read wvardelhit.ifp."},
        {"invalid", [](fixtures::FakeVardelGame& g) { g.animation.files[L"assets\\wvardelhit.ifp"][40] = 'X'; },
         ombrix::kInvalidVardelHitIfp},
        {"stream", [](fixtures::FakeVardelGame& g) { g.animation.streamOpenFails = true; },
         "Cannot open vardel IFP stream."},
        {"rejected", [](fixtures::FakeVardelGame& g) { g.host.loadAnimationFile = [](game::RwStream*) {}; },
         "GTA rejected the vardel animation block."},
        {"layout", [](fixtures::FakeVardelGame& g) { g.hitBlockAnimationCount = 15; },
         "Unexpected vardel animation hierarchy layout."},
        {"throws", [](fixtures::FakeVardelGame& g) { g.animation.readThrows = true; },
         "Cannot load common vardel animation resources."},
    };
    for (const Case& c : cases) {
        fixtures::FakeVardelGame fresh;
        fresh.animation.files[L"assets\\wvardelhit.ifp"] = fixtures::WriteVardelHitIfp();
        c.arrange(fresh);
        EXPECT_FALSE(ombrix::LoadVardelHitAnimations(L"assets")) << c.what;
        EXPECT_STREQ(Vardels().lastError, c.error) << c.what;
        // No failure may leave a reference, a file or a stream behind, not even the one that
        // throws while reading.
        EXPECT_EQ(fresh.animation.addReferenceCalls, 0) << c.what;
        EXPECT_EQ(fresh.animation.filesOpen, 0) << c.what;
        EXPECT_EQ(fresh.animation.streamsOpen, 0) << c.what;
    }
}

// The block the game loaded stays loaded after its lengths are refused: every later call refuses
// it as it is, without the file or the game's loader, until the game drops it.
TEST_F(VardelLoader, DurationFailureIsNotForgottenOnTheNextCall) {
    g.animation.loadedLength = 1.2f;
    for (int call = 0; call < 4; ++call) {
        EXPECT_FALSE(Load()) << call;
        EXPECT_STREQ(Error(), "Vardel animation duration does not match the combat timeline.") << call;
        EXPECT_FALSE(Vardels().enabled);
    }
    // Four calls, but one file open and one run of the game's loader: the later calls judge the
    // block that is already there.
    EXPECT_EQ(g.animation.fileOpens, 1);
    EXPECT_EQ(g.animation.loaderCalls, 1);
    EXPECT_EQ(g.animation.addReferenceCalls, 0);

    // Once the block is dropped the loader may try again, and the reset lets it find acceptable
    // lengths.
    g.animation.BlockNamed("wvardelhit").loaded = false;
    g.animation.loadedLength.reset();
    ASSERT_TRUE(Load()) << Error();
    EXPECT_EQ(g.animation.fileOpens, 2);
    EXPECT_EQ(g.animation.loaderCalls, 2);
    EXPECT_EQ(g.animation.BlockNamed("wvardelhit").references, 1);
}

TEST_F(VardelLoader, TakesItsOwnBlockBackAfterTheRendererRestart) {
    ASSERT_TRUE(Load());
    // The reference is given back first, then our own record is cleared. The block stays loaded in
    // the game, so the next Load() only adds a reference and must not take the block for another
    // mod's.
    ombrix::ReleaseVardelHitAnimationReference();
    ombrix::ForgetVardelHitAnimations();
    EXPECT_EQ(g.animation.removeReferenceCalls, 1);
    EXPECT_FALSE(ombrix::IsVardelKindReady(1));
    ASSERT_TRUE(Load()) << Error();
    EXPECT_EQ(g.animation.streamsOpened, 1);
    EXPECT_EQ(g.animation.addReferenceCalls, 2);
}

TEST_F(VardelLoader, ReadinessFollowsTheBlockAndFreeProjectileSlots) {
    ASSERT_TRUE(Load());
    // An earlier success does not count once the game has dropped the block; Load() has to stream
    // it again.
    g.animation.BlockNamed("wvardelhit").loaded = false;
    EXPECT_FALSE(ombrix::IsVardelKindReady(0));
    ASSERT_TRUE(Load());
    EXPECT_EQ(g.animation.streamsOpened, 2);
    EXPECT_TRUE(ombrix::IsVardelKindReady(0));

    // 70 of 72 slots taken leaves two: too few for fire, enough for lightning. With all 72 taken,
    // kinds 1 and 3 are still ready, because they need no free slot. Kind 4 does not exist.
    for (std::uint32_t i = 0; i < 70; ++i) Vardels().projectiles[i].active = 1;
    EXPECT_FALSE(ombrix::IsVardelKindReady(0));  // fire needs three
    EXPECT_TRUE(ombrix::IsVardelKindReady(2));
    for (std::uint32_t i = 70; i < 72; ++i) Vardels().projectiles[i].active = 1;
    EXPECT_TRUE(ombrix::IsVardelKindReady(1));
    EXPECT_TRUE(ombrix::IsVardelKindReady(3));
    EXPECT_FALSE(ombrix::IsVardelKindReady(2));
    EXPECT_FALSE(ombrix::IsVardelKindReady(4));
}

TEST_F(VardelLoader, PresentationIsStoredOrClearedWithTheCataloguesSentence) {
    // Five null textures still make the kind ready, so drawing has to cope with a texture that is
    // not there.
    game::RwTexture* textures[5] = {};
    ombrix::BindVardelPresentation(2, nullptr, nullptr, "Vardel effects dictionary or atlas dimensions are incomplete.");
    EXPECT_FALSE(Vardels().kinds[2].ready);
    EXPECT_STREQ(Error(), "Vardel effects dictionary or atlas dimensions are incomplete.");
    ombrix::BindVardelPresentation(2, textures, fixtures::FakeVardelBank(2), nullptr);
    EXPECT_TRUE(Vardels().kinds[2].ready);
    EXPECT_EQ(Error(), nullptr);  // an earlier kind's failure does not outlive this success
    EXPECT_EQ(Vardels().kinds[2].bank, fixtures::FakeVardelBank(2));
    ombrix::ReleaseVardelPresentation();
    EXPECT_FALSE(Vardels().kinds[2].ready);
}

}  // namespace
