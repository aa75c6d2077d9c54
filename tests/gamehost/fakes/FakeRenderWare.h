#pragma once

// RenderWare of the stand-in game: file and memory streams with RenderWare's chunk search, clumps
// and texture dictionaries read from our own chunk format (tests/fixtures/RwChunkFile.h), atomics,
// frames and textures in the 32-bit layouts of game/RenderWare.h, and the default atomic renderer.
// Each routine is a jump at its game address. Destroys are recorded, so that a scenario can prove
// that nothing was destroyed twice, and the objects still alive can be counted.

#include <cstdint>
#include <string>
#include <vector>

#include "game/RenderWare.h"

namespace gamehost {

void InstallFakeRenderWare();

struct RenderWareRecord {
    std::vector<std::string> openedFiles;  // file streams opened, by the narrow path passed
    int streamsOpen = 0;
    std::vector<const void*> destroyedClumps;
    std::vector<const void*> destroyedDictionaries;
    int unknownDestroys = 0;  // destroys of an object that is not alive (destroyed twice, or never made)
    std::vector<game::RpAtomic*> renderedAtomics;
    bool defaultRendererDraws = true;  // the default renderer's answer: the atomic, or null
};
RenderWareRecord& RenderWare();

int LiveClumps();
int LiveDictionaries();
game::RwTexDictionary* CurrentTexDictionary();

// A dictionary made by the game itself (the stock weapon icons), alive for the whole process.
game::RwTexDictionary* MakeGameDictionary(const std::vector<std::string>& textureNames);
game::RwTexture* FindTexture(game::RwTexDictionary* dictionary, const std::string& name);
// The bytes of an open stream from its position to its end (the game's readers take them all).
bool TakeStreamRest(game::RwStream* stream, std::vector<std::uint8_t>& bytes);
// A clump the game made itself (a ped's body): its atomics as RpClumpForAllAtomics walks them.
void AddGameClump(game::RpClump* clump, std::vector<game::RpAtomic*> atomics);
// The name the game reads for a frame.
std::string FrameName(game::RwFrame* frame);

}  // namespace gamehost
