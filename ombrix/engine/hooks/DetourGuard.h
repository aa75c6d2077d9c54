#pragma once

// Keeps whatever our part of a detour throws away from the game: the original runs exactly once,
// and once it has run, its result is what the game gets.

#include <type_traits>
#include <utility>

namespace ombrix {

// Runs engine(callOriginal). When the engine's part throws before it called the original, the
// original runs then; when it throws after, the original's result is returned.
template <class Engine, class Original>
auto GuardedDetour(Engine&& engine, Original&& original) -> decltype(original()) {
    using Result = decltype(original());
    static_assert(std::is_default_constructible_v<Result> && std::is_copy_assignable_v<Result>);
    bool originalCalled = false;
    Result originalResult{};
    auto callOriginal = [&]() -> Result {
        originalCalled = true;
        originalResult = original();
        return originalResult;
    };
    try {
        return engine(callOriginal);
    } catch (...) {
        if (originalCalled) return originalResult;
    }
    try {
        return original();
    } catch (...) {
        return Result{};
    }
}

}  // namespace ombrix
