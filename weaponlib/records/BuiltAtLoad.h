#pragma once

// A large state object that is built by code when the module loads (or on first use, as a local
// static) rather than stored in the module file: an object with non-zero member defaults would
// otherwise be constant-initialised, and its whole image written into the file's data section.
// The storage itself is zero-filled and costs no file space.

#include <new>

namespace weaponlib {

template <class T>
class BuiltAtLoad {
public:
    BuiltAtLoad() { ::new (static_cast<void*>(storage_)) T(); }
    ~BuiltAtLoad() { Get().~T(); }
    BuiltAtLoad(const BuiltAtLoad&) = delete;
    BuiltAtLoad& operator=(const BuiltAtLoad&) = delete;

    T& Get() { return *std::launder(reinterpret_cast<T*>(storage_)); }

private:
    alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace weaponlib
