#pragma once

// Keeps whatever our part of a detour throws away from the game: the original runs exactly once,
// and once it has run, its result is what the game gets. Every module's detours run through it.

#include <type_traits>
#include <utility>

namespace kit {

// A detour's call of its original as a plain value, for parts compiled apart from the detour. It
// refers to the callable it was made from, which must outlive it.
template <class Result>
class OriginalCall {
public:
    template <class Callable>
    explicit OriginalCall(Callable& callable)
        : context_(&callable), call_([](void* context) -> Result { return (*static_cast<Callable*>(context))(); }) {}

    Result operator()() const { return call_(context_); }

private:
    void* context_;
    Result (*call_)(void*);
};

// Runs part(callOriginal). When our part throws before it called the original, the original runs
// then; when it throws after, the original's result is returned.
template <class Part, class Original>
auto GuardedDetour(Part&& part, Original&& original) -> decltype(original()) {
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
        return part(callOriginal);
    } catch (...) {
        if (originalCalled) return originalResult;
    }
    try {
        return original();
    } catch (...) {
        return Result{};
    }
}

}  // namespace kit
