#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <type_traits>
#include <utility>

namespace kit {

// The "before" or "after" list of one game event. A plain function is held once; function objects
// are always appended. Handlers added while the list runs are held in a deque (so the running
// handler is never moved) and run from the next dispatch on.
template <class... Args>
class HandlerList {
public:
    using PlainHandler = void (*)(Args...);

    template <class F>
    void Add(F&& handler) {
        using Decayed = std::decay_t<F>;
        if constexpr (std::is_pointer_v<Decayed> && std::is_function_v<std::remove_pointer_t<Decayed>>) {
            const PlainHandler plain = handler;
            if (plain == nullptr) return;
            for (const Entry& e : entries_) {
                if (e.plain == plain) return;
            }
            entries_.push_back(Entry{plain, std::function<void(Args...)>(plain)});
        } else {
            entries_.push_back(Entry{nullptr, std::function<void(Args...)>(std::forward<F>(handler))});
        }
    }

    // Runs the handlers present when the dispatch began, in order. Nothing thrown by a handler may
    // reach the game's code that made the call.
    void Run(Args... args) const { RunFirst(entries_.size(), args...); }

    // Runs only the first count handlers: a dispatcher takes the sizes of its lists before it runs
    // any of them, so that a handler added by the "before" list to the "after" list also waits for
    // the next dispatch.
    void RunFirst(std::size_t count, Args... args) const {
        if (count > entries_.size()) count = entries_.size();
        for (std::size_t i = 0; i < count; ++i) {
            try {
                if (entries_[i].call) entries_[i].call(args...);
            } catch (...) {
            }
        }
    }

    std::size_t Size() const { return entries_.size(); }

    // Takes back the newest handler, for a registration that failed part-way. A dispatch running
    // now never reaches it: it was added after the dispatch counted its list.
    void RemoveLast() {
        if (!entries_.empty()) entries_.pop_back();
    }

private:
    struct Entry {
        PlainHandler plain;
        std::function<void(Args...)> call;
    };
    std::deque<Entry> entries_;
};

}  // namespace kit
