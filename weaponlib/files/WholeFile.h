#pragma once

// Reads a file whole into a vector without ever holding it twice: the vector is allocated once at
// the file's size and filled through a small block, so no byte is zeroed before it is read.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace weaponlib {

// Pulls the file's next `bytes` bytes into out; false when they cannot be read.
using FileBlockReader = bool (*)(void* source, std::uint8_t* out, std::size_t bytes);

inline constexpr std::size_t kWholeFileBlockBytes = 64 * 1024;

// size bytes from read, in order. out changes only on success.
bool ReadWholeFile(std::size_t size, FileBlockReader read, void* source, std::vector<std::uint8_t>& out);

}  // namespace weaponlib
