#pragma once

// Holds every other thread of the process while code is rewritten, so that none of them executes
// bytes that are half written, and lets the writer move a held thread's instruction pointer out of
// the rewritten bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

class HeldThreads {
public:
    HeldThreads() = default;
    HeldThreads(const HeldThreads&) = delete;
    HeldThreads& operator=(const HeldThreads&) = delete;
    ~HeldThreads() { Release(); }

    // Suspends every other thread of the process and reads where each one stopped. On failure all
    // are running again and error says why. Nothing here allocates while threads are held: a held
    // thread may own the heap's lock.
    bool Hold(std::string* error);

    std::size_t Count() const noexcept { return threads_.size(); }
    std::uint32_t InstructionPointer(std::size_t index) const noexcept { return threads_[index].eip; }
    // Takes effect when the threads are released.
    void SetInstructionPointer(std::size_t index, std::uint32_t eip) noexcept;

    // Writes the moved instruction pointers back and resumes every held thread.
    void Release() noexcept;

private:
    struct Thread {
        void* handle = nullptr;
        std::uint32_t eip = 0;
        bool moved = false;
    };
    std::vector<Thread> threads_;
};

}  // namespace kit
