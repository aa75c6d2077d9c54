/*
 * Stands in for the RenderWare routines that load, search, draw and destroy models and textures. A
 * stream is opened, a chunk is found in it, and the chunk's body is parsed and turned into a clump
 * or a texture dictionary; each of these steps relies on the position and length the one before it
 * left in the stream. One shared state owns the objects under the address that the game receives
 * as a handle, so an unknown or already destroyed handle is simply not found. The same state keeps
 * the record of calls that scenarios inspect.
 */
#include "tests/gamehost/fakes/FakeRenderWare.h"


#include <cstddef>
#include <cctype>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "tests/fixtures/RwChunkFile.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/fakes/TextureKeys.h"

namespace gamehost {

namespace {

struct Stream {
    std::vector<std::uint8_t> bytes;
    // Never passes the end of bytes, which lets the length checks subtract it without wrapping.
    std::size_t position = 0;
    std::size_t chunkLength = 0;  // body length of the chunk found last
};

// Laid out as RenderWare's raster as far as its size goes; every raster is 64 x 64, which fits
// every atlas grid of the weapons' effect textures.
struct Raster {
    void* parent = nullptr;
    void* pixels = nullptr;
    void* palette = nullptr;
    std::int32_t width = 64;
    std::int32_t height = 64;
    std::uint32_t id = 0;
};
static_assert(offsetof(Raster, width) == game::raster::kWidth && offsetof(Raster, height) == game::raster::kHeight);

// Pointers to this type are handed out as game textures, so code that reads the first word of one
// gets the raster.
struct Texture {
    game::RwRaster* raster;  // first word, as RenderWare's
    std::string name;
};

struct Dictionary {
    // A deque, because adding a texture must not move those whose addresses are in use as handles.
    std::deque<Texture> textures;
};

// A geometry with vertices: one morph target whose positions and normals lie in the unit sphere.
struct Vertices {
    // Its verts and normals point into the two vectors below, so those must not change size once
    // the pointers are taken.
    game::RpMorphTarget target{};
    std::vector<game::RwV3d> positions;
    std::vector<game::RwV3d> normals;
};

// Frames, atomics and geometries point at one another, so they sit in deques, which keep addresses
// steady while the clump is being built. Destroying the clump frees them all at once.
struct Clump {
    game::RpClump clump{};
    std::deque<game::RwFrame> frames;
    std::deque<game::RpAtomic> atomics;
    std::deque<game::RpGeometry> geometries;
    std::deque<Vertices> vertices;
};

struct State {
    RenderWareRecord record;
    std::map<const void*, std::unique_ptr<Stream>> streams;
    std::map<const void*, std::unique_ptr<Clump>> clumps;
    std::map<const void*, std::unique_ptr<Dictionary>> dictionaries;
    std::map<const void*, std::vector<game::RpAtomic*>> gameClumps;  // made by the game, not read from a file
    // Rasters belong to the state and not to a dictionary, so a raster pointer stays valid after
    // its dictionary is destroyed or after another raster is put in its texture.
    std::deque<Raster> rasters;
    std::map<const game::RwFrame*, std::string> frameNames;
    game::RwTexDictionary* current = nullptr;
};

State& S() {
    // Built at the first use, so it does not depend on the order in which other files set up their
    // globals.
    static State state;
    return state;
}

bool SameText(const std::string& a, const char* b) {
    if (b == nullptr || a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast matters because tolower is undefined for negative values, which a plain char
        // above 127 can have.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

game::RwTexDictionary* NewDictionary(const std::vector<std::string>& names) {
    auto dictionary = std::make_unique<Dictionary>();
    for (const std::string& name : names) {
        Raster& raster = S().rasters.emplace_back();
        // Numbers run on across dictionaries: after one with two textures has taken 0 and 1, the
        // next dictionary begins at 2.
        raster.id = static_cast<std::uint32_t>(S().rasters.size() - 1);
        dictionary->textures.push_back(Texture{reinterpret_cast<game::RwRaster*>(&raster), name});
    }
    // Taken before the move, which empties the local pointer but leaves the object at the same
    // address.
    auto* handle = reinterpret_cast<game::RwTexDictionary*>(dictionary.get());
    S().dictionaries[handle] = std::move(dictionary);
    return handle;
}

game::RpClump* NewClump(const fixtures::RwClumpLayout& spec) {
    auto clump = std::make_unique<Clump>();
    for (const fixtures::RwFrameSpec& f : spec.frames) {
        game::RwFrame& frame = clump->frames.emplace_back();
        // Sets the diagonal to ones, so the frame has no rotation or scale of its own.
        frame.modelling.right.x = frame.modelling.up.y = frame.modelling.at.z = 1.0f;
        frame.ltm = frame.modelling;
        // A negative parent marks a root. Otherwise the parent must come earlier in the list,
        // because its frame is looked up among those already made.
        if (f.parent >= 0) {
            game::RwFrame* parent = &clump->frames[static_cast<std::size_t>(f.parent)];
            frame.object.parent = parent;
            // Walks to the end of the sibling chain so that children keep the order of the file.
            // If frames 1 and 2 both have parent 0, frame 0's child is 1 and the next of 1 is 2.
            game::RwFrame** link = &parent->child;
            while (*link != nullptr) link = &(*link)->next;
            *link = &frame;
            frame.root = &clump->frames[0];
        } else {
            frame.root = &frame;
        }
        // Frames without a name get no entry, which is why FrameNodeName answers null for them and
        // not an empty text.
        if (!f.name.empty()) S().frameNames[&frame] = f.name;
    }
    for (const fixtures::RwAtomicSpec& a : spec.atomics) {
        game::RpGeometry& geometry = clump->geometries.emplace_back();
        geometry.numTriangles = static_cast<std::int32_t>(a.triangles);
        // An atomic with no vertices gets a geometry with a triangle count but no morph target
        // from this block.
        if (a.vertices > 0) {
            Vertices& v = clump->vertices.emplace_back();
            v.positions.assign(a.vertices, game::RwV3d{0.0f, 0.0f, 0.0f});
            v.normals.assign(a.vertices, game::RwV3d{0.0f, 0.0f, 1.0f});
            v.target.parentGeom = &geometry;
            v.target.boundingSphere.radius = 1.0f;
            // Read after both vectors have been filled, since filling them may move their memory.
            v.target.verts = v.positions.data();
            v.target.normals = v.normals.data();
            geometry.flags = game::rpGEOMETRYNORMALS;
            geometry.numVertices = static_cast<std::int32_t>(a.vertices);
            geometry.numMorphTargets = 1;
            geometry.morphTarget = &v.target;
        }
        game::RpAtomic& atomic = clump->atomics.emplace_back();
        atomic.object.parent = &clump->frames[a.frame];
        atomic.object.flags = game::rpATOMICRENDER;
        atomic.geometry = &geometry;
        atomic.clump = &clump->clump;
        // Points at the game address where DefaultAtomicRender is placed, so drawing through the
        // callback passes through that address and is recorded.
        atomic.renderCallBack = game::At<game::RpAtomicCallBackRender>(0x7491C0);
    }
    // Needs at least one frame in the layout; frame 0 serves as the clump's own.
    clump->clump.object.parent = &clump->frames[0];
    auto* handle = &clump->clump;
    S().clumps[handle] = std::move(clump);
    return handle;
}

Stream* StreamOf(game::RwStream* stream) {
    const auto found = S().streams.find(stream);
    return found == S().streams.end() ? nullptr : found->second.get();
}

// The body of the chunk found last, taken from the stream; null when it does not fit.
const std::uint8_t* TakeChunkBody(Stream& s, std::size_t& size) {
    size = s.chunkLength;
    // Compares with what is left instead of adding to the position, so a huge length cannot wrap
    // around. With 20 bytes and position 12, a body of 8 fits and one of 9 does not; a body that
    // does not fit leaves the position alone.
    if (s.position > s.bytes.size() || s.bytes.size() - s.position < size) return nullptr;
    const std::uint8_t* body = s.bytes.data() + s.position;
    s.position += size;
    return body;
}

game::RwStream* GAME_CDECL StreamOpen(std::int32_t type, std::int32_t access, const void* data) {
    // Recorded before the checks, so failed opens show up as well. The path goes along as text
    // only for file streams, since for memory streams the pointer leads to a block description.
    RecordCall(0x7ECEF0, {Word(type), Word(access), Word(data)},
               type == game::rwSTREAMFILENAME && data ? static_cast<const char*>(data) : "");
    if (access != game::rwSTREAMREAD || data == nullptr) return nullptr;
    auto stream = std::make_unique<Stream>();
    if (type == game::rwSTREAMFILENAME) {
        const char* path = static_cast<const char*>(data);
        // Noted before the file is opened, so paths that do not exist are listed too.
        S().record.openedFiles.push_back(path);
        std::ifstream file(path, std::ios::binary);
        if (!file) return nullptr;
        stream->bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } else if (type == game::rwSTREAMMEMORY) {
        const auto* memory = static_cast<const game::RwMemory*>(data);
        // The bytes are copied, so the stream does not depend on the caller's memory after this.
        stream->bytes.assign(memory->start, memory->start + memory->length);
    } else {
        return nullptr;
    }
    auto* handle = reinterpret_cast<game::RwStream*>(stream.get());
    S().streams[handle] = std::move(stream);
    ++S().record.streamsOpen;
    return handle;
}

std::int32_t GAME_CDECL StreamClose(game::RwStream* stream, void* data) {
    RecordCall(0x7ECE20, {Word(stream), Word(data)});
    // Closing an unknown stream, or the same one twice, answers 0 and leaves the open count alone.
    if (S().streams.erase(stream) == 0) return 0;
    --S().record.streamsOpen;
    return 1;
}

std::int32_t GAME_CDECL StreamFindChunk(game::RwStream* stream, std::uint32_t type, std::uint32_t* length,
                                        std::uint32_t* version) {
    RecordCall(0x7ED2D0, {Word(stream), type});
    Stream* s = StreamOf(stream);
    if (s == nullptr) return 0;
    // Steps from chunk to chunk without looking inside them. If a first chunk of another type has
    // 8 bytes of body, the position goes from 0 to 12 past its header, to 20 past its body, and to
    // 32 when the next header is read.
    while (s->bytes.size() - s->position >= fixtures::kRwChunkHeaderBytes) {
        std::uint32_t header[3];
        // The three words are type, body length and version. They are copied out because the
        // position need not be aligned for 32-bit reads.
        std::memcpy(header, s->bytes.data() + s->position, sizeof header);
        s->position += fixtures::kRwChunkHeaderBytes;
        if (header[0] == type) {
            // Remembered for the read that follows; the position now stands at the first byte of
            // the body, where TakeChunkBody begins.
            s->chunkLength = header[1];
            if (length) *length = header[1];
            if (version) *version = header[2];
            return 1;
        }
        // A body that claims more bytes than remain ends the search, which keeps the position
        // within the stream.
        if (s->bytes.size() - s->position < header[1]) break;
        s->position += header[1];
    }
    // A failed search uses up the stream, so searching again for another type fails as well.
    s->position = s->bytes.size();
    return 0;
}

// Reads the body of the chunk found last and makes the object from it; null when the body breaks
// a rule or does not fit the stream, as RenderWare answers a broken file.
template <class Object, class Parsed>
Object* ReadFoundChunk(game::RwStream* stream, std::optional<Parsed> (*read)(const std::uint8_t*, std::size_t),
                       Object* (*make)(const Parsed&)) {
    Stream* s = StreamOf(stream);
    if (s == nullptr) return nullptr;
    std::size_t size = 0;
    // Moves the stream past the body before it is parsed, so a body that fits but is malformed is
    // consumed all the same.
    const std::uint8_t* body = TakeChunkBody(*s, size);
    if (body == nullptr) return nullptr;
    const std::optional<Parsed> parsed = read(body, size);
    return parsed ? make(*parsed) : nullptr;
}

game::RpClump* GAME_CDECL ClumpStreamRead(game::RwStream* stream) {
    RecordCall(0x74B420, {Word(stream)});
    return ReadFoundChunk(stream, &fixtures::ReadRwClumpBody, &NewClump);
}

game::RwTexDictionary* GAME_CDECL TexDictionaryStreamRead(game::RwStream* stream) {
    RecordCall(0x804C30, {Word(stream)});
    return ReadFoundChunk(stream, &fixtures::ReadRwTexDictionaryBody, &NewDictionary);
}

std::int32_t GAME_CDECL ClumpDestroy(game::RpClump* clump) {
    RecordCall(0x74A310, {Word(clump)});
    // Noted before the lookup, so the list also holds handles that were unknown.
    S().record.destroyedClumps.push_back(clump);
    const auto found = S().clumps.find(clump);
    if (found == S().clumps.end()) {
        // Counts a second destroy of the same clump, and also clumps known only through
        // AddGameClump, which the state does not own.
        ++S().record.unknownDestroys;
        return 0;
    }
    // The names are keyed by frame address, so they go while the frames still exist. A name left
    // behind could turn up on a later frame that gets the same address.
    for (const game::RwFrame& frame : found->second->frames) S().frameNames.erase(&frame);
    S().clumps.erase(found);
    return 1;
}

std::int32_t GAME_CDECL TexDictionaryDestroy(game::RwTexDictionary* dictionary) {
    RecordCall(0x7F36A0, {Word(dictionary)});
    S().record.destroyedDictionaries.push_back(dictionary);
    if (S().dictionaries.erase(dictionary) == 0) {
        ++S().record.unknownDestroys;
        return 0;
    }
    // Keeps the current dictionary from pointing at freed memory.
    if (S().current == dictionary) S().current = nullptr;
    return 1;
}

Clump* ClumpOf(game::RpClump* clump) {
    const auto found = S().clumps.find(clump);
    return found == S().clumps.end() ? nullptr : found->second.get();
}

std::int32_t GAME_CDECL ClumpGetNumAtomics(game::RpClump* clump) {
    Clump* c = ClumpOf(clump);
    // The count check comes first because the subscript would add an empty entry for an unknown
    // clump.
    if (c == nullptr && S().gameClumps.count(clump)) return static_cast<std::int32_t>(S().gameClumps[clump].size());
    return c ? static_cast<std::int32_t>(c->atomics.size()) : 0;
}

game::RpClump* GAME_CDECL ClumpForAllAtomics(game::RpClump* clump, game::RpAtomicCallBack callback, void* data) {
    if (Clump* c = ClumpOf(clump)) {
        for (game::RpAtomic& atomic : c->atomics) {
            // A null answer from the callback ends the walk early; the clump is returned either
            // way.
            if (callback(&atomic, data) == nullptr) break;
        }
    } else if (const auto found = S().gameClumps.find(clump); found != S().gameClumps.end()) {
        for (game::RpAtomic* atomic : found->second) {
            if (callback(atomic, data) == nullptr) break;
        }
    }
    return clump;
}

game::RwFrame* GAME_CDECL FrameForAllChildren(game::RwFrame* frame, game::RwFrameCallBack callback, void* data) {
    for (game::RwFrame* child = frame->child; child != nullptr;) {
        // Read before the callback runs, which may unlink or free the child.
        game::RwFrame* next = child->next;
        if (callback(child, data) == nullptr) break;
        child = next;
    }
    return frame;
}

const char* GAME_CDECL FrameNodeName(game::RwFrame* frame) {
    // The text belongs to the name map and lasts until the clump that owns the frame is destroyed.
    const auto found = S().frameNames.find(frame);
    return found == S().frameNames.end() ? nullptr : found->second.c_str();
}

// Returns the frame untouched: no ltm is worked out again, so a changed modelling matrix does not
// reach it through this call.
game::RwFrame* GAME_CDECL FrameUpdateObjects(game::RwFrame* frame) { return frame; }
game::RwMatrix* GAME_CDECL MatrixUpdate(game::RwMatrix* matrix) { return matrix; }
game::RpGeometry* GAME_CDECL GeometryLock(game::RpGeometry* geometry, std::int32_t) { return geometry; }
game::RpGeometry* GAME_CDECL GeometryUnlock(game::RpGeometry* geometry) { return geometry; }

game::RwTexDictionary* GAME_CDECL TexDictionaryGetCurrent() { return S().current; }
game::RwTexDictionary* GAME_CDECL TexDictionarySetCurrent(game::RwTexDictionary* dictionary) {
    RecordCall(0x7F3A70, {Word(dictionary)});
    S().current = dictionary;
    return dictionary;
}

// One walk serves lookups by name and by key; what points at whatever the given test expects. The
// first match in order of adding wins, and an unknown dictionary answers null.
Texture* FindIn(game::RwTexDictionary* dictionary, bool (*matches)(const Texture&, const void*), const void* what) {
    const auto found = S().dictionaries.find(dictionary);
    if (found == S().dictionaries.end()) return nullptr;
    for (Texture& texture : found->second->textures) {
        if (matches(texture, what)) return &texture;
    }
    return nullptr;
}

bool HasName(const Texture& texture, const void* name) { return SameText(texture.name, static_cast<const char*>(name)); }
bool HasKey(const Texture& texture, const void* key) {
    // The key is worked out from the stored name at each comparison, so textures carry no key of
    // their own.
    return NameKey(texture.name.c_str()) == *static_cast<const std::uint32_t*>(key);
}

game::RwTexture* GAME_CDECL TexDictionaryFindNamedTexture(game::RwTexDictionary* dictionary, const char* name) {
    // A null name is recorded as empty text and then matches nothing, since SameText refuses null.
    RecordCall(0x7F39F0, {Word(dictionary)}, name ? name : "");
    return reinterpret_cast<game::RwTexture*>(FindIn(dictionary, &HasName, name));
}

// The game's lookup of a texture by the key of its name (0x734E50).
game::RwTexture* GAME_CDECL FindTextureByKey(game::RwTexDictionary* dictionary, std::uint32_t key) {
    RecordCall(0x734E50, {Word(dictionary), key});
    return reinterpret_cast<game::RwTexture*>(FindIn(dictionary, &HasKey, &key));
}

game::RwTexture* GAME_CDECL TextureSetRaster(game::RwTexture* texture, game::RwRaster* raster) {
    RecordCall(0x7F35D0, {Word(texture), Word(raster)});
    // The raster that was there before is not freed, as the state still owns it.
    if (texture) reinterpret_cast<Texture*>(texture)->raster = raster;
    return texture;
}

game::RpAtomic* GAME_CDECL DefaultAtomicRender(game::RpAtomic* atomic) {
    RecordCall(0x7491C0, {Word(atomic)});
    S().record.renderedAtomics.push_back(atomic);
    // The atomic is recorded whichever answer follows; the flag lets a scenario make the default
    // renderer report null.
    return S().record.defaultRendererDraws ? atomic : nullptr;
}

}  // namespace

// Several of these addresses are repeated as numbers in the RecordCall lines above, so a change to
// one must be made in both places.
void InstallFakeRenderWare() {
    PlaceRoutine(0x7ECEF0, &StreamOpen);
    PlaceRoutine(0x7ECE20, &StreamClose);
    PlaceRoutine(0x7ED2D0, &StreamFindChunk);
    PlaceRoutine(0x74B420, &ClumpStreamRead);
    PlaceRoutine(0x804C30, &TexDictionaryStreamRead);
    PlaceRoutine(0x74A310, &ClumpDestroy);
    PlaceRoutine(0x7F36A0, &TexDictionaryDestroy);
    PlaceRoutine(0x7498E0, &ClumpGetNumAtomics);
    PlaceRoutine(0x749B70, &ClumpForAllAtomics);
    PlaceRoutine(0x7F0DC0, &FrameForAllChildren);
    PlaceRoutine(0x72FB30, &FrameNodeName);
    PlaceRoutine(0x7F0910, &FrameUpdateObjects);
    PlaceRoutine(0x7F18A0, &MatrixUpdate);
    PlaceRoutine(0x74C7D0, &GeometryLock);
    PlaceRoutine(0x74C800, &GeometryUnlock);
    PlaceRoutine(0x7F3A90, &TexDictionaryGetCurrent);
    PlaceRoutine(0x7F3A70, &TexDictionarySetCurrent);
    PlaceRoutine(0x7F39F0, &TexDictionaryFindNamedTexture);
    PlaceRoutine(0x7F35D0, &TextureSetRaster);
    PlaceRoutine(0x734E50, &FindTextureByKey);
    PlaceRoutine(0x7491C0, &DefaultAtomicRender);
}

RenderWareRecord& RenderWare() { return S().record; }

// Counts the clumps made from streams and not yet destroyed; those added by AddGameClump are left
// out.
int LiveClumps() { return static_cast<int>(S().clumps.size()); }
int LiveDictionaries() { return static_cast<int>(S().dictionaries.size()); }
game::RwTexDictionary* CurrentTexDictionary() { return S().current; }

game::RwTexDictionary* MakeGameDictionary(const std::vector<std::string>& textureNames) {
    // The result is owned and looked up like a dictionary read from a stream, but no stream is
    // needed and no call is recorded.
    return NewDictionary(textureNames);
}

game::RwTexture* FindTexture(game::RwTexDictionary* dictionary, const std::string& name) {
    // Uses the same search as the placed routine but records nothing, so a scenario's own checks
    // do not mix with the game's calls.
    return reinterpret_cast<game::RwTexture*>(FindIn(dictionary, &HasName, name.c_str()));
}

bool TakeStreamRest(game::RwStream* stream, std::vector<std::uint8_t>& bytes) {
    Stream* s = StreamOf(stream);
    if (s == nullptr) return false;
    // Starts at the current position: right after a successful StreamFindChunk that means the
    // chunk's body and everything behind it.
    bytes.assign(s->bytes.begin() + static_cast<std::ptrdiff_t>(s->position), s->bytes.end());
    s->position = s->bytes.size();
    return true;
}

void AddGameClump(game::RpClump* clump, std::vector<game::RpAtomic*> atomics) {
    // Replaces an earlier list for the same clump. Only pointers are kept, so the atomics must
    // outlive their use here.
    S().gameClumps[clump] = std::move(atomics);
}

std::string FrameName(game::RwFrame* frame) {
    // Calls the function directly and turns the null of an unnamed or unknown frame into empty
    // text.
    const char* name = FrameNodeName(frame);
    return name ? name : "";
}

}  // namespace gamehost
