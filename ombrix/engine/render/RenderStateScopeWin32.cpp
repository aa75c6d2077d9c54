/*
 * Adapts the RenderWare device calls to the RenderStateAccess signatures; the table is static
 * because each RenderStateScope keeps a reference to it.
 */
#include "ombrix/engine/render/RenderStateScope.h"

namespace ombrix {

namespace {

bool Get(std::int32_t state, std::uint32_t& value) { return game::RwRenderStateGet(state, &value); }
void Set(std::int32_t state, std::uintptr_t value) { game::RwRenderStateSet(state, reinterpret_cast<void*>(value)); }

constexpr RenderStateAccess kGameAccess{&Get, &Set};

}  // namespace

const RenderStateAccess& GameRenderStateAccess() { return kGameAccess; }

}  // namespace ombrix
