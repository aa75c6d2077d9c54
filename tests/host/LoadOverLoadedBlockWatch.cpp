#include "tests/fixtures/LoadOverLoadedBlockListener.h"

namespace {

// Every host test, whatever it loads: a file handed to the game's animation loader while a block
// of that name is still loaded fails the test that did it.
const bool watched = fixtures::WatchLoadsOverLoadedBlocks();

}  // namespace
