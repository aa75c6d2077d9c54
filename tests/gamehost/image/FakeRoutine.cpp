#include "tests/gamehost/image/FakeRoutine.h"

#include <windows.h>

namespace gamehost {

namespace {
std::vector<Call>& Log() {
    static std::vector<Call> calls;
    return calls;
}
}  // namespace

void PlaceRoutine(std::uint32_t address, const void* standIn) { PlaceRoutineBehind(address, {}, standIn); }

void PlaceRoutineBehind(std::uint32_t address, const std::vector<std::uint8_t>& lead, const void* standIn) {
    auto* site = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(address));
    const std::size_t size = lead.size() + 5;
    const std::uint32_t jump = address + static_cast<std::uint32_t>(lead.size());
    // Relative to the byte after the jump: with a 3-byte lead at 0x1000 the jump sits at 0x1003
    // and counts from 0x1008.
    const auto rel = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(standIn) - (jump + 5));
    DWORD old = 0;
    VirtualProtect(site, size, PAGE_EXECUTE_READWRITE, &old);
    if (!lead.empty()) std::memcpy(site, lead.data(), lead.size());
    site[lead.size()] = 0xE9;
    std::memcpy(site + lead.size() + 1, &rel, 4);
    VirtualProtect(site, size, old, &old);
    // Keeps the processor from running stale bytes at the patched address.
    FlushInstructionCache(GetCurrentProcess(), site, size);
}

void RecordCall(std::uint32_t routine, std::vector<std::uint32_t> args, std::string text) {
    Log().push_back(Call{routine, std::move(args), std::move(text)});
}

// Refers to the live log, so later recording can invalidate its elements; CallsTo returns copies.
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
