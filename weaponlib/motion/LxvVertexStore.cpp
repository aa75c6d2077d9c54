/*
 * Looks up one vertex by file-order index, gathering its six floats from the separate component
 * arrays of its frame.
 */
#include "weaponlib/motion/LxvVertexStore.h"

#include <utility>

namespace weaponlib {

namespace {

float FloatAt(const std::uint8_t* bytes, std::size_t index) {
    float value;
    std::memcpy(&value, bytes + index * sizeof(float), sizeof value);
    return value;
}

}  // namespace

// A vertexCount of zero forces an empty store, so an index below size() never divides by zero.
LxvVertexStore::LxvVertexStore(std::vector<std::uint8_t>&& frames, std::uint32_t vertexCount)
    : bytes_(std::move(frames)), vertexCount_(vertexCount),
      count_(vertexCount == 0 ? 0 : bytes_.size() / kLxvVertexBytes) {}

LxvVertex LxvVertexStore::operator[](std::size_t index) const {
    // With 100 vertices, index 250 is vertex 50 of frame 2.
    const std::uint32_t frame = static_cast<std::uint32_t>(index / vertexCount_);
    const std::size_t v = index % vertexCount_;
    LxvVertex out;
    float* fields[kLxvVertexFloats] = {&out.px, &out.py, &out.pz, &out.nx, &out.ny, &out.nz};
    for (std::size_t c = 0; c < kLxvVertexFloats; ++c) *fields[c] = FloatAt(Component(frame, c), v);
    return out;
}

}  // namespace weaponlib
