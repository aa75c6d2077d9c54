#pragma once

// Reads little-endian fields from a byte buffer. Every read first checks that the bytes it needs
// are left, so a file that lies about its own layout can never make the reader step past its end.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace weaponlib {

class LittleEndianReader {
public:
    LittleEndianReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(data ? size : 0) {}
    explicit LittleEndianReader(std::span<const std::uint8_t> bytes) : LittleEndianReader(bytes.data(), bytes.size()) {}

    std::size_t Remaining() const { return size_ - offset_; }

    bool ReadBytes(void* out, std::size_t count) {
        if (count > Remaining()) return false;
        if (count != 0) std::memcpy(out, data_ + offset_, count);
        offset_ += count;
        return true;
    }

    // Steps over count bytes, handing out where they start; false (nothing taken) when they are not there.
    bool Take(std::size_t count, const std::uint8_t*& at) {
        if (count > Remaining()) return false;
        at = data_ + offset_;
        offset_ += count;
        return true;
    }

    bool Skip(std::size_t count) {
        const std::uint8_t* at = nullptr;
        return Take(count, at);
    }

    // A text field of fieldBytes that must hold its terminating NUL, so reading the text never
    // leaves the field; false (nothing taken) when the field is not there or not terminated.
    bool ReadFixedText(std::size_t fieldBytes, const char*& text) {
        if (fieldBytes == 0 || fieldBytes > Remaining()) return false;
        const char* at = reinterpret_cast<const char*>(data_ + offset_);
        if (std::memchr(at, 0, fieldBytes) == nullptr) return false;
        text = at;
        offset_ += fieldBytes;
        return true;
    }

    // The same field, whose text must be expected; false (nothing taken) otherwise.
    bool ExpectFixedText(std::size_t fieldBytes, const char* expected) {
        const std::size_t start = offset_;
        const char* text = nullptr;
        if (expected != nullptr && ReadFixedText(fieldBytes, text) && std::strcmp(text, expected) == 0) return true;
        offset_ = start;
        return false;
    }

    bool ReadU8(std::uint8_t& out) { return ReadBytes(&out, 1); }

    bool ReadU16(std::uint16_t& out) {
        std::uint8_t b[2];
        if (!ReadBytes(b, 2)) return false;
        out = static_cast<std::uint16_t>(b[0] | b[1] << 8);
        return true;
    }

    bool ReadU32(std::uint32_t& out) {
        std::uint8_t b[4];
        if (!ReadBytes(b, 4)) return false;
        out = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
              static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
        return true;
    }

    bool ReadF32(float& out) {
        std::uint32_t bits;
        if (!ReadU32(bits)) return false;
        std::memcpy(&out, &bits, sizeof out);
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

}  // namespace weaponlib
