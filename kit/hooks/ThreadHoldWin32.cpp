#include "kit/hooks/ThreadHold.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cstddef>
#include <cstdio>

namespace kit {

namespace {

void* OpenSystemThread(std::uint32_t threadId, bool* ended) {
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_SET_CONTEXT |
                                   THREAD_QUERY_INFORMATION,
                               FALSE, threadId);
    // A thread that ended since it was listed cannot be found by its id any more.
    *ended = thread == nullptr && GetLastError() == ERROR_INVALID_PARAMETER;
    return thread;
}

bool SuspendSystemThread(void* thread, bool* ended) {
    if (SuspendThread(thread) != static_cast<DWORD>(-1)) return true;
    DWORD exitCode = 0;
    *ended = GetExitCodeThread(thread, &exitCode) && exitCode != STILL_ACTIVE;
    return false;
}

bool ReadSystemInstructionPointer(void* thread, std::uint32_t* eip) {
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    if (!GetThreadContext(thread, &context)) return false;
    *eip = static_cast<std::uint32_t>(context.Eip);
    return true;
}

bool WriteSystemInstructionPointer(void* thread, std::uint32_t eip) {
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    if (!GetThreadContext(thread, &context)) return false;
    context.Eip = eip;
    return SetThreadContext(thread, &context) != 0;
}

void ResumeSystemThread(void* thread) { ResumeThread(thread); }
void CloseSystemThread(void* thread) { CloseHandle(thread); }

constexpr ThreadCalls kSystemCalls{&OpenSystemThread,   &SuspendSystemThread, &ReadSystemInstructionPointer,
                                   &WriteSystemInstructionPointer, &ResumeSystemThread, &CloseSystemThread};

ThreadCalls gCalls = kSystemCalls;

// Never destroyed: code is rewritten while the module unloads.
CRITICAL_SECTION& TheWriterLock() {
    struct Lock {
        CRITICAL_SECTION section;
        Lock() { InitializeCriticalSection(&section); }
    };
    static Lock* lock = new Lock();
    return lock->section;
}

}  // namespace

const ThreadCalls& SystemThreadCalls() noexcept { return kSystemCalls; }

ThreadCalls ReplaceThreadCalls(const ThreadCalls& calls) noexcept {
    const ThreadCalls previous = gCalls;
    gCalls = calls;
    return previous;
}

CodeWriterLock::CodeWriterLock() noexcept { EnterCriticalSection(&TheWriterLock()); }
CodeWriterLock::~CodeWriterLock() { LeaveCriticalSection(&TheWriterLock()); }

namespace {

// The reason, when the caller wants it and there is memory to say it.
void TellHoldFailure(std::string* error, const char* text) noexcept {
    if (error == nullptr) return;
    try {
        *error = text;
    } catch (...) {
    }
}

}  // namespace

// Never throws: it runs on unload paths and inside registrations that must not unwind into the game.
bool HeldThreads::Hold(std::string* error) noexcept {
    Release();
    const DWORD process = GetCurrentProcessId();
    const DWORD self = GetCurrentThreadId();
    calls_ = gCalls;  // the same calls until the threads run again
    const ThreadCalls& calls = calls_;

    // Everything that allocates happens before the first thread is suspended.
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        TellHoldFailure(error, "the process's threads could not be listed");
        return false;
    }
    try {
        THREADENTRY32 entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
            if (entry.dwSize >= offsetof(THREADENTRY32, th32OwnerProcessID) + sizeof entry.th32OwnerProcessID &&
                entry.th32OwnerProcessID == process && entry.th32ThreadID != self) {
                ids.push_back(entry.th32ThreadID);
            }
            entry.dwSize = sizeof entry;
        }
        threads_.reserve(ids.size());
    } catch (...) {
        CloseHandle(snapshot);
        TellHoldFailure(error, "there was no memory to list the process's threads");
        return false;
    }
    CloseHandle(snapshot);

    // A thread that is left running could execute the bytes being rewritten, so every failure but
    // a thread's end fails the hold.
    DWORD failedId = 0;
    const char* failedStep = nullptr;
    for (DWORD id : ids) {
        bool ended = false;
        void* thread = calls.open(id, &ended);
        if (thread == nullptr) {
            if (ended) continue;
            failedId = id;
            failedStep = "opened";
            break;
        }
        if (!calls.suspend(thread, &ended)) {
            calls.close(thread);
            if (ended) continue;
            failedId = id;
            failedStep = "suspended";
            break;
        }
        std::uint32_t eip = 0;
        if (!calls.readInstructionPointer(thread, &eip)) {
            calls.resume(thread);
            calls.close(thread);
            failedId = id;
            failedStep = "inspected";
            break;
        }
        threads_.push_back({thread, eip});  // within the reserve
    }
    if (failedStep != nullptr) {
        Release();
        char text[96];
        std::snprintf(text, sizeof text, "thread %lu could not be %s", static_cast<unsigned long>(failedId),
                      failedStep);
        TellHoldFailure(error, text);
        return false;
    }
    return true;
}

bool HeldThreads::SetInstructionPointer(std::size_t index, std::uint32_t eip) noexcept {
    Thread& t = threads_[index];
    if (!calls_.writeInstructionPointer(t.handle, eip)) return false;
    t.eip = eip;
    return true;
}

void HeldThreads::Release() noexcept {
    for (Thread& t : threads_) {
        calls_.resume(t.handle);
        calls_.close(t.handle);
    }
    threads_.clear();
}

}  // namespace kit
