#pragma once

// Handlers go onto the game's events all or none: when an addition throws part-way (no memory),
// the ones already added are taken back, newest first, before the exception goes on.

#include <cstddef>

namespace kit {

struct HandlerStep {
    void (*add)();
    void (*remove)();
};

inline void RegisterAllOrNone(const HandlerStep* steps, std::size_t count) {
    std::size_t done = 0;
    try {
        for (; done < count; ++done) steps[done].add();
    } catch (...) {
        while (done > 0) steps[--done].remove();
        throw;
    }
}

}  // namespace kit
