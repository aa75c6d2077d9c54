#pragma once

// The kit's thread calls for one scope of a test: each goes to the system unless the test makes it
// fail, and an observer sees every thread just after it is suspended and just before it resumes.

#include <cstdint>

#include "kit/hooks/ThreadHold.h"

namespace faults {

struct Faults {
    bool open = false;
    bool suspend = false;
    bool read = false;
    bool write = false;
    bool ended = false;  // a failing open or suspend says that the thread has ended
};

enum class Moment { Suspended, Resuming };

inline Faults gFaults;
inline void (*gObserver)(Moment) = nullptr;

inline void* Open(std::uint32_t threadId, bool* ended) {
    if (!gFaults.open) return kit::SystemThreadCalls().open(threadId, ended);
    *ended = gFaults.ended;
    return nullptr;
}

inline bool Suspend(void* thread, bool* ended) {
    if (gFaults.suspend) {
        *ended = gFaults.ended;
        return false;
    }
    if (!kit::SystemThreadCalls().suspend(thread, ended)) return false;
    if (gObserver != nullptr) gObserver(Moment::Suspended);
    return true;
}

inline bool Read(void* thread, std::uint32_t* eip) {
    return !gFaults.read && kit::SystemThreadCalls().readInstructionPointer(thread, eip);
}

inline bool Write(void* thread, std::uint32_t eip) {
    return !gFaults.write && kit::SystemThreadCalls().writeInstructionPointer(thread, eip);
}

inline void Resume(void* thread) {
    if (gObserver != nullptr) gObserver(Moment::Resuming);
    kit::SystemThreadCalls().resume(thread);
}

inline void Close(void* thread) { kit::SystemThreadCalls().close(thread); }

class ThreadCallsOverride {
public:
    explicit ThreadCallsOverride(Faults faults, void (*observer)(Moment) = nullptr) {
        gFaults = faults;
        gObserver = observer;
        previous_ = kit::ReplaceThreadCalls({&Open, &Suspend, &Read, &Write, &Resume, &Close});
    }
    ~ThreadCallsOverride() {
        kit::ReplaceThreadCalls(previous_);
        gFaults = {};
        gObserver = nullptr;
    }
    ThreadCallsOverride(const ThreadCallsOverride&) = delete;
    ThreadCallsOverride& operator=(const ThreadCallsOverride&) = delete;

private:
    kit::ThreadCalls previous_{};
};

}  // namespace faults
