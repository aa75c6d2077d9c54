#include <gtest/gtest.h>

#include "weaponlib/records/BuiltAtLoad.h"

namespace {

struct CountsBuilds {
    CountsBuilds() { ++builds; }
    int values[4] = {1, 2, 3, 4};
    static inline int builds = 0;
};

// A static initializer that runs before the kept object's own initialisation would, as one in
// another file may. Declared without constinit: the class itself must need no load-time step, or
// that step clears the pointer and the next Get() builds a second object.
extern weaponlib::KeptForTheModulesLife<CountsBuilds> kept;
CountsBuilds& builtByAnEarlierInitializer = kept.Get();
weaponlib::KeptForTheModulesLife<CountsBuilds> kept;

TEST(KeptForTheModulesLife, AnObjectBuiltFromAnEarlierStaticInitializerIsTheOneLaterCallsGet) {
    EXPECT_EQ(&kept.Get(), &builtByAnEarlierInitializer);
    EXPECT_EQ(CountsBuilds::builds, 1);
    EXPECT_EQ(kept.Get().values[3], 4);
}

}  // namespace
