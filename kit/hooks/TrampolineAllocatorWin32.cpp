/*
 * Hands out small executable slots near a given address, cut from blocks of one allocation
 * granule. A request first takes a free slot from a block already within reach, and only when
 * there is none searches the address space around the address for a new block. Blocks rest as
 * read-execute; each write lifts the protection, stores the bytes, puts the protection back and
 * flushes the instruction cache. Allocating, writing and freeing all take the store's one lock,
 * because the used flags and the page protections are shared between slots.
 */
#include "kit/hooks/TrampolineAllocator.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kit/hooks/TrampolineBuilder.h"

namespace kit {
namespace {

// Farthest distance between a slot and the code it serves, a little short of 2 GB so that the
// window's and the slot's own bytes stay in reach too.
constexpr std::int64_t kReach = 0x7FFF0000;

struct Block {
    std::uint32_t base = 0;
    std::uint32_t size = 0;
    // One flag per slot: slot i starts at base + i * kMaxTrampolineSize.
    std::vector<bool> used;
    std::size_t cursor = 0;  // slots are handed out round the block, so a freed one is reused last
};

struct Store {
    CRITICAL_SECTION lock;
    std::vector<Block> blocks;
    Store() { InitializeCriticalSection(&lock); }
};

// Never destroyed: hooks held by globals give their slots back while the module unloads.
Store& TheStore() {
    // The language runs this initialisation once even when several threads arrive together, so the
    // lock is ready before anyone enters it.
    static Store* store = new Store();
    return *store;
}

struct StoreLock {
    Store& store;
    explicit StoreLock(Store& s) : store(s) { EnterCriticalSection(&store.lock); }
    ~StoreLock() { LeaveCriticalSection(&store.lock); }
};

// Measures from nearby to both ends of the block, so a block that passes is in reach with every
// slot. The 64-bit signed difference keeps its sign: base 0x00400000 and nearby 0x90000000 give
// low = -0x8FC00000, beyond -kReach, so the block is refused.
bool Reaches(std::uint32_t base, std::uint32_t size, std::uint32_t nearby) {
    const std::int64_t low = static_cast<std::int64_t>(base) - nearby;
    const std::int64_t high = static_cast<std::int64_t>(base) + size - nearby;
    return low >= -kReach && high <= kReach;
}

void* AsPointer(std::uint32_t address) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)); }
std::uint32_t AsAddress(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

// Address 0 leaves the place to the system. The result is 0 on failure, for instance when another
// thread took the place after it was queried.
std::uint32_t CommitAt(std::uint32_t address, std::uint32_t size) {
    return AsAddress(VirtualAlloc(AsPointer(address), size, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE));
}

// A block of executable memory within reach of nearby: where the system puts it when that is close
// enough, else the first free place found walking down from nearby, then up.
std::uint32_t ReserveBlockNear(std::uint32_t nearby, std::uint32_t size) {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const std::uint64_t low = AsAddress(system.lpMinimumApplicationAddress);
    const std::uint64_t high = AsAddress(system.lpMaximumApplicationAddress);
    const std::uint64_t granularity = system.dwAllocationGranularity != 0 ? system.dwAllocationGranularity : 0x10000;

    if (const std::uint32_t anywhere = CommitAt(0, size)) {
        if (Reaches(anywhere, size, nearby)) return anywhere;
        VirtualFree(AsPointer(anywhere), 0, MEM_RELEASE);
    }
    MEMORY_BASIC_INFORMATION info{};
    // Down.
    for (std::uint64_t at = nearby / granularity * granularity; at >= low && at + kReach >= nearby;) {
        if (VirtualQuery(AsPointer(static_cast<std::uint32_t>(at)), &info, sizeof info) != sizeof info) break;
        if (info.State == MEM_FREE && info.RegionSize >= size) {
            if (const std::uint32_t block = CommitAt(static_cast<std::uint32_t>(at), size)) return block;
        }
        // Inside an allocation the walk jumps to its start, then one granule below: with 0x10000
        // granules, at 0x10050000 in an allocation based at 0x10020000, the next try is
        // 0x10010000. A free place that is too small or was refused just steps down one granule.
        const std::uint64_t start = info.State == MEM_FREE ? at : AsAddress(info.AllocationBase);
        const std::uint64_t next = start / granularity * granularity;
        // The subtraction below is unsigned and would wrap past zero.
        if (next < granularity) break;
        at = next - granularity;
    }
    // Up.
    const std::uint64_t upperLimit = std::min<std::uint64_t>(high + 1, nearby + static_cast<std::uint64_t>(kReach));
    for (std::uint64_t at = (nearby + granularity - 1) / granularity * granularity; at + size <= upperLimit;) {
        if (VirtualQuery(AsPointer(static_cast<std::uint32_t>(at)), &info, sizeof info) != sizeof info) break;
        if (info.State == MEM_FREE && info.RegionSize >= size) {
            if (const std::uint32_t block = CommitAt(static_cast<std::uint32_t>(at), size)) return block;
        }
        const std::uint64_t end = static_cast<std::uint64_t>(AsAddress(info.BaseAddress)) + info.RegionSize;
        // Rounds the region's end up to a granule, as blocks can only start there: 0x10023000
        // becomes 0x10030000. The maximum guarantees that the walk moves on.
        at = std::max<std::uint64_t>((end + granularity - 1) / granularity * granularity, at + granularity);
    }
    return 0;
}

}  // namespace

std::uint32_t AllocateTrampolineSlot(std::uint32_t nearby, std::string* error) {
    Store& store = TheStore();
    StoreLock guard(store);
    for (Block& block : store.blocks) {
        if (!Reaches(block.base, block.size, nearby)) continue;
        const std::size_t count = block.used.size();
        for (std::size_t n = 0; n < count; ++n) {
            // Goes once round the block from the cursor: with 4 slots and the cursor at 2 it tries
            // 2, 3, 0, 1. Taking slot 3 sets the cursor back to 0.
            const std::size_t i = (block.cursor + n) % count;
            if (!block.used[i]) {
                block.used[i] = true;
                block.cursor = (i + 1) % count;
                return block.base + static_cast<std::uint32_t>(i) * kMaxTrampolineSize;
            }
        }
    }
    // Reservations start on granule boundaries, so a smaller block would waste the address space
    // up to the next one.
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const std::uint32_t size = system.dwAllocationGranularity != 0 ? system.dwAllocationGranularity : 0x10000;
    const std::uint32_t base = ReserveBlockNear(nearby, size);
    if (base == 0) {
        if (error != nullptr) {
            char text[96];
            std::snprintf(text, sizeof text, "no executable memory could be allocated within 2 GB of 0x%08X",
                          static_cast<unsigned>(nearby));
            *error = text;
        }
        return 0;
    }
    // Unused slots trap; the code is only read and executed once written.
    std::memset(AsPointer(base), 0xCC, size);
    // Must follow the fill, which needs the pages writable.
    DWORD previous = 0;
    VirtualProtect(AsPointer(base), size, PAGE_EXECUTE_READ, &previous);
    Block block;
    block.base = base;
    block.size = size;
    // The division rounds down, so a tail shorter than a slot is never handed out.
    block.used.assign(size / kMaxTrampolineSize, false);
    // The first slot goes to this caller, whose slot address is the block's base.
    block.used[0] = true;
    block.cursor = 1;
    store.blocks.push_back(std::move(block));
    return base;
}

bool WriteTrampolineSlot(std::uint32_t slot, const std::uint8_t* code, std::uint32_t size) {
    // Also keeps the size of the fill below from wrapping.
    if (code == nullptr || size > kMaxTrampolineSize) return false;
    Store& store = TheStore();
    StoreLock guard(store);
    // The page stays executable throughout: other slots on it may be running.
    DWORD previous = 0;
    // Protection applies to whole pages, so neighbouring slots become writable too. The lock stops
    // another writer from restoring the protection before this copy is done.
    if (!VirtualProtect(AsPointer(slot), kMaxTrampolineSize, PAGE_EXECUTE_READWRITE, &previous)) return false;
    std::memcpy(AsPointer(slot), code, size);
    // Overwrites whatever a longer, earlier trampoline left in the slot.
    std::memset(static_cast<std::uint8_t*>(AsPointer(slot)) + size, 0xCC, kMaxTrampolineSize - size);
    DWORD ignored = 0;
    VirtualProtect(AsPointer(slot), kMaxTrampolineSize, previous, &ignored);
    FlushInstructionCache(GetCurrentProcess(), AsPointer(slot), kMaxTrampolineSize);
    return true;
}

bool WriteTrampolineWord(std::uint32_t address, std::uint32_t word) noexcept {
    // An aligned word also lies within a single page, so one protection change covers it.
    if (address % sizeof word != 0) return false;
    Store& store = TheStore();
    StoreLock guard(store);
    DWORD previous = 0;
    if (!VirtualProtect(AsPointer(address), sizeof word, PAGE_EXECUTE_READWRITE, &previous)) return false;
    InterlockedExchange(static_cast<volatile LONG*>(AsPointer(address)), static_cast<LONG>(word));
    DWORD ignored = 0;
    VirtualProtect(AsPointer(address), sizeof word, previous, &ignored);
    FlushInstructionCache(GetCurrentProcess(), AsPointer(address), sizeof word);
    return true;
}

void FreeTrampolineSlot(std::uint32_t slot) noexcept {
    Store& store = TheStore();
    StoreLock guard(store);
    for (Block& block : store.blocks) {
        // The first test keeps the subtraction from wrapping. An address in no block, 0 included,
        // is ignored.
        if (slot >= block.base && slot - block.base < block.size) {
            // The cursor stays where it is, so the slot waits until the scan comes round to it.
            block.used[(slot - block.base) / kMaxTrampolineSize] = false;
            return;
        }
    }
}

}  // namespace kit
