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

// Storage for an object that must outlive the module's static destructors: built on first use and
// never destroyed, so that a teardown run from a destructor registered before it can still use it.
// Declare it constinit at namespace scope in the file that uses it, where it is a plain zero-filled
// object in the zero-filled section. (A static inside a function template would be a COMDAT object,
// which the PE compiler writes into the file's initialised data, all of its bytes.) Constant
// initialisation leaves no load-time step that could clear the pointer after another file's static
// initializer has already built the object through Get().
template <class T>
class KeptForTheModulesLife {
public:
    constexpr KeptForTheModulesLife() : storage_{}, object_(nullptr) {}

    T& Get() {
        if (object_ == nullptr) object_ = ::new (static_cast<void*>(storage_)) T();
        return *object_;
    }

private:
    alignas(T) unsigned char storage_[sizeof(T)];
    T* object_;
};

}  // namespace weaponlib
