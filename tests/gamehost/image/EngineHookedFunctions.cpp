#include "tests/gamehost/image/EngineHookedFunctions.h"

#include <cstring>

#include "tests/gamehost/image/CodeBytes.h"

namespace gamehost {

const std::uint32_t kEngineOnlyHookSites[16] = {0x5893B0, 0x6D1E80, 0x643A60, 0x63A890, 0x641FC0, 0x642280,
                                                0x6424C0, 0x642340, 0x644320, 0x63BCE0, 0x642270, 0x644010,
                                                0x6C7050, 0x553260, 0x732B40, 0x732B30};

namespace {

// The rest of each function lives in spare code at the end of the image's code, reached by a jump
// right behind the game's first bytes: two of the functions begin only 16 bytes before another.
constexpr std::uint32_t kContinuations = 0x00857000;
constexpr std::uint32_t kContinuationSize = 0x20;
// What 0x644320 calls from its first bytes (a relative call that a hook has to move).
constexpr std::uint32_t kCalledByTaskAbort = 0x464D50;

using Bytes = std::vector<std::uint8_t>;

struct EngineFunction {
    std::uint32_t site;
    Bytes start;  // the game's first bytes, completed to whole instructions
    Bytes body;   // leaves the result in EAX
    Bytes ret;
};

const Bytes kReturn{0xC3};
const Bytes kReturn4{0xC2, 0x04, 0x00};
const Bytes kLoadPed{0x8B, 0x44, 0x24, 0x04};  // mov eax, [esp+4]

std::vector<EngineFunction> Functions() {
    const Bytes pushFrame{0x6A, 0xFF, 0x64, 0xA1, 0x00, 0x00, 0x00, 0x00};
    const Bytes readFrameThenPush{0x64, 0xA1, 0x00, 0x00, 0x00, 0x00, 0x6A, 0xFF};
    const Bytes readVehicleOfPed{0x8B, 0x44, 0x24, 0x04, 0x8B, 0x90, 0x6C, 0x04, 0x00, 0x00};
    return {
        // HUD ammunition (cdecl: ped, a, b, c): ped + a.
        {0x5893B0, {0x53, 0x56, 0x57, 0x8B, 0x7C, 0x24, 0x10, 0x0F, 0xB6, 0xC0},
         {0x8B, 0xC7, 0x03, 0x44, 0x24, 0x14, 0x5F, 0x5E, 0x5B}, kReturn},
        // Vehicle state (thiscall): the word at +0x14 ^ 0x2222.
        {0x6D1E80, {0x83, 0xEC, 0x0C, 0x8B, 0x41, 0x14, 0x83, 0xC0, 0x00},
         {0x83, 0xC4, 0x0C, 0x35, 0x22, 0x22, 0x00, 0x00}, kReturn},
        // The vehicle tasks and occupant routines (thiscall: task, ped).
        {0x643A60, pushFrame, {0x83, 0xC4, 0x04, 0x8B, 0xC1, 0x2B, 0x44, 0x24, 0x04}, kReturn4},        // task - ped
        {0x63A890, {0x6A, 0xFF, 0x68, 0xD6, 0x13, 0x84, 0x00, 0x64, 0xA1, 0x00, 0x00, 0x00, 0x00},
         {0x83, 0xC4, 0x08, 0x8B, 0xC1, 0x03, 0x44, 0x24, 0x04}, kReturn4},                             // task + ped
        {0x641FC0, readFrameThenPush, Cat({{0x83, 0xC4, 0x04}, kLoadPed, {0x2B, 0xC1}}), kReturn4},    // ped - task
        {0x642280, {0x8B, 0x44, 0x24, 0x04, 0xC7, 0x80, 0x30, 0x05, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00},
         {0x8B, 0x80, 0x30, 0x05, 0x00, 0x00, 0x03, 0xC1}, kReturn4},                                   // 7 + task
        {0x6424C0, readVehicleOfPed, {0x8B, 0xC2, 0x03, 0xC1}, kReturn4},  // [ped+0x46C] + task
        {0x642340, readVehicleOfPed, {0x8B, 0xC2, 0x2B, 0xC1}, kReturn4},  // [ped+0x46C] - task
        {0x644320, Cat({{0x56, 0x8B, 0xF1, 0xE8}, Le(kCalledByTaskAbort - 0x644328)}),
         {0x5E, 0x03, 0x44, 0x24, 0x04}, kReturn4},                                                     // task + 0x10 + ped
        {0x63BCE0, readFrameThenPush, Cat({{0x83, 0xC4, 0x04}, kLoadPed, {0x0F, 0xAF, 0xC1}}), kReturn4},  // ped * task
        {0x642270, {0xC7, 0x44, 0x24, 0x04, 0x30, 0x03, 0x00, 0x00}, Cat({kLoadPed, {0x03, 0xC1}}), kReturn4},  // 0x330 + task
        {0x644010, {0x56, 0x8B, 0xF1, 0x8B, 0x46, 0x0C, 0x85, 0xC0}, {0x5E, 0x2B, 0x44, 0x24, 0x04}, kReturn4},  // [task+0xC] - ped
        // Vehicle processing (thiscall): vehicle + 5.
        {0x6C7050, {0x83, 0xEC, 0x54, 0x53, 0x55, 0x56, 0x57, 0x8B, 0xF1},
         {0x8D, 0x46, 0x05, 0x5F, 0x5E, 0x5D, 0x5B, 0x83, 0xC4, 0x54}, kReturn},
        // Entity and atomic drawing (cdecl: object, extra).
        {0x553260, {0x56, 0x8B, 0x74, 0x24, 0x08, 0x8A, 0x46, 0x36}, {0x0F, 0xB6, 0xC0, 0x5E}, kReturn},  // byte at +0x36
        {0x732B40, {0x56, 0x8B, 0x74, 0x24, 0x08, 0x8B, 0x46, 0x18}, {0x5E, 0x03, 0x44, 0x24, 0x08}, kReturn},  // [+0x18] + extra
        // Pushes the atomic and calls the game's default atomic renderer (0x7491C0): atomic + extra.
        {0x732B30, Cat({{0x8B, 0x44, 0x24, 0x04, 0x50, 0xE8}, Le(0x7491C0 - 0x732B3A)}),
         Cat({{0x83, 0xC4, 0x04}, kLoadPed, {0x03, 0x44, 0x24, 0x08}}), kReturn},
    };
}

// The objects the calls pass; each function reads or writes the fields named above.
struct Objects {
    std::uint8_t ped[0x800] = {};
    std::uint8_t task[0x40] = {};
    std::uint8_t vehicle[0x40] = {};
    std::uint8_t entity[0x40] = {};
};
Objects objects;

std::uint32_t Addr(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

template <class T>
void Put(std::uint8_t* base, std::uint32_t offset, T value) {
    std::memcpy(base + offset, &value, sizeof value);
}

std::uint32_t Stored() { return *reinterpret_cast<volatile std::uint32_t*>(kEngineHookResult); }

}  // namespace

void WriteEngineHookedFunctions() {
    WriteCode(kCalledByTaskAbort, {0x8D, 0x41, 0x10, 0xC3});  // lea eax, [ecx+0x10]; ret
    std::uint32_t continuation = kContinuations;
    for (const EngineFunction& f : Functions()) {
        const std::uint32_t jumpAt = f.site + static_cast<std::uint32_t>(f.start.size());
        WriteCode(f.site, Cat({f.start, JumpTo(jumpAt, continuation)}));
        WriteCode(continuation, Cat({f.body, {0xA3}, Le(kEngineHookResult), f.ret}));
        continuation += kContinuationSize;
    }
}

std::vector<std::uint32_t> CallEngineHookedFunctions() {
    using Hud = std::uint32_t(__attribute__((cdecl))*)(void*, std::uint32_t, std::uint32_t, std::uint32_t);
    using Member0 = std::uint32_t(__attribute__((thiscall))*)(void*);
    using Member1 = std::uint32_t(__attribute__((thiscall))*)(void*, void*);
    using Draw = std::uint32_t(__attribute__((cdecl))*)(void*, std::uint32_t);
    Put<std::uint32_t>(objects.ped, 0x46C, 0x1111);
    Put<std::uint32_t>(objects.ped, 0x530, 0);
    Put<std::uint32_t>(objects.task, 0x0C, 0x3333);
    Put<std::uint32_t>(objects.vehicle, 0x14, 0x4444);
    Put<std::uint8_t>(objects.entity, 0x36, 0x5A);
    Put<std::uint32_t>(objects.entity, 0x18, 0x6666);

    std::vector<std::uint32_t> results;
    auto note = [&](std::uint32_t returned, bool returnsValue) {
        results.push_back(Stored());
        if (returnsValue && returned != Stored()) results.push_back(0xBAD0BAD0u);  // a value lost on the way back
    };
    for (std::uint32_t site : kEngineOnlyHookSites) {
        *reinterpret_cast<volatile std::uint32_t*>(kEngineHookResult) = 0;
        switch (site) {
            case 0x5893B0: note(reinterpret_cast<Hud>(site)(objects.ped, 0x50, 1, 2), false); break;
            case 0x6D1E80: note(reinterpret_cast<Member0>(site)(objects.vehicle), true); break;
            case 0x6C7050: note(reinterpret_cast<Member0>(site)(objects.vehicle), false); break;
            case 0x553260:
            case 0x732B40:
            case 0x732B30: note(reinterpret_cast<Draw>(site)(objects.entity, 0x70), false); break;
            default: note(reinterpret_cast<Member1>(site)(objects.task, objects.ped), true); break;
        }
    }
    return results;
}

std::vector<std::uint32_t> ExpectedEngineHookedResults() {
    const std::uint32_t ped = Addr(objects.ped);
    const std::uint32_t task = Addr(objects.task);
    const std::uint32_t vehicle = Addr(objects.vehicle);
    const std::uint32_t entity = Addr(objects.entity);
    return {ped + 0x50,       0x4444 ^ 0x2222,   task - ped,     task + ped,   ped - task,    7 + task,
            0x1111 + task,    0x1111 - task,     task + 0x10 + ped,            ped * task,    0x330 + task,
            0x3333 - ped,     vehicle + 5,       0x5A,           0x6666 + 0x70, entity + 0x70};
}

}  // namespace gamehost
