#pragma once

// Game events: fixed call sites of the game whose call is redirected to a dispatcher that runs the
// "before" handlers, the call that stood there (the game's routine or another module's dispatcher),
// then the "after" handlers. Each module holds its own events; the sites are redirected the first
// time a handler is added, only on the 1.0 US executables, and put back when the module unloads.
// A site calls the dispatcher through a relay in the kit's own memory: when a later module has
// wrapped the site, the unloading module cannot put it back, so its relay passes the call on to the
// call that stood there instead, and the later module's chain never reaches the unloaded image.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>

#include "game/CallingConventions.h"
#include "game/EventSites.h"
#include "kit/events/CallSitePatch.h"
#include "kit/hooks/CodeRelay.h"
#include "kit/version/GameVersion.h"
#include "kit/events/HandlerList.h"

namespace kit {

enum class CallKind {
    Cdecl,             // void f(), no argument
    ThiscallPointer,   // void T::f(), the object pointer in ECX is passed to the handlers
};

template <CallKind Kind, std::uint32_t... Sites>
class GameEvent {
public:
    static constexpr std::size_t kSiteCount = sizeof...(Sites);
    using List = std::conditional_t<Kind == CallKind::Cdecl, HandlerList<>, HandlerList<void*>>;

    static GameEvent& Instance() {
        static GameEvent event;
        return event;
    }

    template <class F>
    void AddBefore(F&& handler) {
        before_.Add(std::forward<F>(handler));
        RedirectOnce();
    }

    template <class F>
    void AddAfter(F&& handler) {
        after_.Add(std::forward<F>(handler));
        RedirectOnce();
    }

    // Takes back the newest handler of a list (the call sites stay redirected).
    void RemoveLastBefore() { before_.RemoveLast(); }
    void RemoveLastAfter() { after_.RemoveLast(); }

    bool IsSiteRedirected(std::size_t index) const { return index < kSiteCount && redirected_[index]; }

    GameEvent(const GameEvent&) = delete;
    GameEvent& operator=(const GameEvent&) = delete;

    ~GameEvent() {
        for (std::size_t i = 0; i < kSiteCount; ++i) {
            if (!redirected_[i]) continue;
            if (RestoreCallSite(kSites[i], relays_[i], previous_[i])) {
                FreeCodeRelay(relays_[i]);
            } else {
                // Another module's chain still calls the relay: it stays, passing straight on to
                // the call that stood there, for the rest of the process (its few bytes are never
                // given back).
                RetireCodeRelay(relays_[i], previous_[i]);
            }
        }
    }

private:
    static constexpr std::uint32_t kSites[kSiteCount] = {Sites...};

    GameEvent() : GameEvent(std::make_index_sequence<kSiteCount>{}) {}

    template <std::size_t... I>
    explicit GameEvent(std::index_sequence<I...>) {
        if constexpr (Kind == CallKind::Cdecl) {
            ((thunks_[I] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&CdeclThunk<I>))), ...);
        } else {
            ((thunks_[I] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&ThiscallThunk<I>))), ...);
        }
    }

    void RedirectOnce() {
        if (redirectAttempted_) return;
        redirectAttempted_ = true;
        if (!IsSupportedGameVersion(GetGameVersion())) return;
        for (std::size_t i = 0; i < kSiteCount; ++i) {
            relays_[i] = CreateCodeRelay(kSites[i], thunks_[i]);
            if (relays_[i] == 0) continue;
            redirected_[i] = RedirectCallSite(kSites[i], relays_[i], &previous_[i]);
            if (!redirected_[i]) FreeCodeRelay(std::exchange(relays_[i], 0));
        }
    }

    // The original's EAX is handed back, so a caller that uses a result still gets it. Handlers added
    // while this dispatch runs (to either list) wait for the next one.
    template <std::size_t I>
    static std::uint32_t GAME_CDECL CdeclThunk() {
        GameEvent& e = Instance();
        const std::size_t beforeCount = e.before_.Size();
        const std::size_t afterCount = e.after_.Size();
        e.before_.RunFirst(beforeCount);
        using Fn = std::uint32_t(GAME_CDECL*)();
        const std::uint32_t result = game::At<Fn>(e.previous_[I])();
        e.after_.RunFirst(afterCount);
        return result;
    }

    template <std::size_t I>
    static std::uint32_t GAME_THISCALL ThiscallThunk(void* object) {
        GameEvent& e = Instance();
        const std::size_t beforeCount = e.before_.Size();
        const std::size_t afterCount = e.after_.Size();
        e.before_.RunFirst(beforeCount, object);
        using Fn = std::uint32_t(GAME_THISCALL*)(void*);
        const std::uint32_t result = game::At<Fn>(e.previous_[I])(object);
        e.after_.RunFirst(afterCount, object);
        return result;
    }

    List before_;
    List after_;
    std::uint32_t thunks_[kSiteCount] = {};
    std::uint32_t relays_[kSiteCount] = {};
    std::uint32_t previous_[kSiteCount] = {};
    bool redirected_[kSiteCount] = {};
    bool redirectAttempted_ = false;
};

// The event of every site of a list, in its order.
template <CallKind Kind, const auto& Sites, class Indices = std::make_index_sequence<std::size(Sites)>>
struct EventOfSites;
template <CallKind Kind, const auto& Sites, std::size_t... I>
struct EventOfSites<Kind, Sites, std::index_sequence<I...>> {
    using type = GameEvent<Kind, Sites[I]...>;
};

namespace events {

namespace site = game::event_site;

using Process = GameEvent<CallKind::Cdecl, site::kProcess>;
using DrawHud = GameEvent<CallKind::Cdecl, site::kDrawHud>;
using DrawWorld = GameEvent<CallKind::Cdecl, site::kDrawWorld>;
using Restart = GameEvent<CallKind::Cdecl, site::kRestart>;
using ReInit = EventOfSites<CallKind::Cdecl, site::kReInit>::type;
using ShutdownForRestart = GameEvent<CallKind::Cdecl, site::kShutdownForRestart>;
using PauseSounds = GameEvent<CallKind::ThiscallPointer, site::kPauseSounds>;
using RenderWareShutdown = GameEvent<CallKind::Cdecl, site::kRenderWareShutdown>;
using PedRemoval = GameEvent<CallKind::ThiscallPointer, site::kPedRemoval>;
using DeviceChange = EventOfSites<CallKind::Cdecl, site::kDeviceChange>::type;

}  // namespace events

}  // namespace kit
