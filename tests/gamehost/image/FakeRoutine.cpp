#include "tests/gamehost/image/FakeRoutine.h"

#include <windows.h>

namespace gamehost {

namespace {
std::vector<Call>& Log() {
    static std::vector<Call> calls;
    return calls;
}
}  // namespace

void PlaceRoutine(std::uint32_t address, const void* standIn) {
    auto* site = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(address));
    const auto rel = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(standIn) - (address + 5));
    DWORD old = 0;
    VirtualProtect(site, 5, PAGE_EXECUTE_READWRITE, &old);
    site[0] = 0xE9;
    std::memcpy(site + 1, &rel, 4);
    VirtualProtect(site, 5, old, &old);
    FlushInstructionCache(GetCurrentProcess(), site, 5);
}

void RecordCall(std::uint32_t routine, std::vector<std::uint32_t> args, std::string text) {
    Log().push_back(Call{routine, std::move(args), std::move(text)});
}

const std::vector<Call>& Calls() { return Log(); }

std::vector<Call> CallsTo(std::uint32_t routine) {
    std::vector<Call> out;
    for (const Call& call : Log()) {
        if (call.routine == routine) out.push_back(call);
    }
    return out;
}

std::size_t CountCalls(std::uint32_t routine) {
    std::size_t n = 0;
    for (const Call& call : Log()) n += call.routine == routine ? 1 : 0;
    return n;
}

void ClearCalls() { Log().clear(); }

}  // namespace gamehost
