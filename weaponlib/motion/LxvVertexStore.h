#pragma once

// The vertices of a vertex clip, laid out for the per-frame blend: frame by frame, each frame as six
// arrays (px, py, pz, nx, ny, nz) of vertexCount floats, so that the sampler streams through two
// frames with packed loads. Built once at load, in the buffer the file was read into.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace weaponlib {

// The file's floats are used as they lie in memory.
static_assert(std::endian::native == std::endian::little, "LXV files are little-endian");

struct LxvVertex {
    float px = 0.0f;
    float py = 0.0f;
    float pz = 0.0f;
    float nx = 0.0f;
    float ny = 0.0f;
    float nz = 0.0f;
};

inline constexpr std::size_t kLxvVertexFloats = 6;
inline constexpr std::size_t kLxvVertexBytes = kLxvVertexFloats * sizeof(float);
static_assert(sizeof(LxvVertex) == kLxvVertexBytes, "six packed floats, as in the file");

class LxvVertexStore {
public:
    // Reads vertex i in file order (frame-major).
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = LxvVertex;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = LxvVertex;

        Iterator() = default;
        Iterator(const LxvVertexStore* store, std::size_t index) : store_(store), index_(index) {}
        LxvVertex operator*() const { return (*store_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        const LxvVertexStore* store_ = nullptr;
        std::size_t index_ = 0;
    };

    LxvVertexStore() = default;

    // Takes the buffer of frameCount frames already in this layout (frameCount x vertexCount x 24 bytes).
    LxvVertexStore(std::vector<std::uint8_t>&& frames, std::uint32_t vertexCount);

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Drops the last vertex in file order; the store then no longer holds whole frames.
    void pop_back() {
        if (count_ != 0) --count_;
    }

    LxvVertex operator[](std::size_t index) const;
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, count_); }

    std::uint32_t VertexCount() const { return vertexCount_; }
    // The first byte of component c (0 px ... 5 nz) of frame f: vertexCount little-endian floats.
    const std::uint8_t* Component(std::uint32_t frame, std::size_t component) const {
        return bytes_.data() + (static_cast<std::size_t>(frame) * kLxvVertexFloats + component) * vertexCount_ * 4;
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint32_t vertexCount_ = 0;
    std::size_t count_ = 0;
};

// Rearranges frameCount frames of vertexCount file records (px, py, pz, nx, ny, nz each) that start at
// byte offset `from` of bytes into the store's layout at offset 0, one frame at a time through a
// copy of that frame alone, and cuts the buffer to the frames. accept judges every record; false
// (bytes then unusable) as soon as it refuses one.
template <class Accept>
bool ArrangeLxvFrames(std::vector<std::uint8_t>& bytes, std::size_t from, std::uint32_t frameCount,
                      std::uint32_t vertexCount, Accept&& accept) {
    const std::size_t frameBytes = static_cast<std::size_t>(vertexCount) * kLxvVertexBytes;
    const std::size_t columnBytes = static_cast<std::size_t>(vertexCount) * sizeof(float);
    if (frameBytes == 0 || bytes.size() < from || (bytes.size() - from) / frameBytes < frameCount) return false;
    const auto frame = std::make_unique_for_overwrite<std::uint8_t[]>(frameBytes);
    for (std::uint32_t f = 0; f < frameCount; ++f) {
        // The frame is taken out whole before its place is written: the place of frame f ends
        // `from` bytes before frame f + 1 starts, so no record is overwritten before it is read.
        std::memcpy(frame.get(), bytes.data() + from + f * frameBytes, frameBytes);
        std::uint8_t* columns = bytes.data() + f * frameBytes;
        for (std::size_t v = 0; v < vertexCount; ++v) {
            LxvVertex record;
            std::memcpy(&record, frame.get() + v * kLxvVertexBytes, kLxvVertexBytes);
            if (!accept(record)) return false;
            const float fields[kLxvVertexFloats] = {record.px, record.py, record.pz, record.nx, record.ny, record.nz};
            for (std::size_t c = 0; c < kLxvVertexFloats; ++c) {
                std::memcpy(columns + c * columnBytes + v * sizeof(float), &fields[c], sizeof(float));
            }
        }
    }
    // Shrinking keeps the allocation: no copy is made.
    bytes.resize(frameBytes * frameCount);
    return true;
}

}  // namespace weaponlib
