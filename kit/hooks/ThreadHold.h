#pragma once

// Holds every other thread of the process while code is rewritten, so that none of them executes
// bytes that are half written, and lets the writer move a held thread's instruction pointer out of
// the rewritten bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// The system's thread calls that holding makes. They go through this table so that a test can make
// one of them fail; the module itself never replaces them.
struct ThreadCalls {
    // A handle that can suspend, inspect and move the thread, or null; *ended then tells whether
    // the thread has ended since it was listed.
    void* (*open)(std::uint32_t threadId, bool* ended);
    // False when the thread was not suspended; *ended as for open.
    bool (*suspend)(void* thread, bool* ended);
    bool (*readInstructionPointer)(void* thread, std::uint32_t* eip);
    bool (*writeInstructionPointer)(void* thread, std::uint32_t eip);
    void (*resume)(void* thread);
    void (*close)(void* thread);
};

// The calls of the operating system.
const ThreadCalls& SystemThreadCalls() noexcept;

// Puts calls in place for every later hold and gives back the ones in place before.
ThreadCalls ReplaceThreadCalls(const ThreadCalls& calls) noexcept;

// One code writer at a time in this module: two threads holding each other would both stop. Taken
// before the threads are held and kept until they run again.
class CodeWriterLock {
public:
    CodeWriterLock() noexcept;
    ~CodeWriterLock();
    CodeWriterLock(const CodeWriterLock&) = delete;
    CodeWriterLock& operator=(const CodeWriterLock&) = delete;
};

class HeldThreads {
public:
    HeldThreads() = default;
    HeldThreads(const HeldThreads&) = delete;
    HeldThreads& operator=(const HeldThreads&) = delete;
    ~HeldThreads() { Release(); }

    // Suspends every other thread of the process and reads where each one stopped. A thread that
    // cannot be opened, suspended or inspected (and has not ended) fails the hold: all are running
    // again and error says why. Nothing here allocates while threads are held: a held thread may
    // own the heap's lock.
    bool Hold(std::string* error) noexcept;

    std::size_t Count() const noexcept { return threads_.size(); }
    std::uint32_t InstructionPointer(std::size_t index) const noexcept { return threads_[index].eip; }
    // Moves a held thread at once; it runs from there when released. False when its context could
    // not be written: the thread stays where it stopped.
    bool SetInstructionPointer(std::size_t index, std::uint32_t eip) noexcept;

    // Resumes every held thread.
    void Release() noexcept;

private:
    struct Thread {
        void* handle = nullptr;
        std::uint32_t eip = 0;
    };
    std::vector<Thread> threads_;
    ThreadCalls calls_{};
};

}  // namespace kit
