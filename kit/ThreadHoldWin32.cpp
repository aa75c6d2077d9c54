/*
 * Suspends the process's other threads and records where each stopped, so the caller can rewrite
 * code and redirect a thread caught inside it. Hold gathers the thread ids and reserves room
 * first, then suspends one thread after another into threads_. SetInstructionPointer only marks an
 * entry there. Release writes the marked positions back, resumes the threads and closes their
 * handles, and it also serves as the undo when Hold fails.
 */
#include "kit/ThreadHold.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cstddef>
#include <cstdio>

namespace kit {

bool HeldThreads::Hold(std::string* error) {
    Release();
    const DWORD process = GetCurrentProcessId();
    const DWORD self = GetCurrentThreadId();

    // Everything that allocates happens before the first thread is suspended.
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        if (error != nullptr) *error = "the process's threads could not be listed";
        return false;
    }
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        // The snapshot covers the whole system, hence the owner check. dwSize tells how much of
        // the entry was filled in, so the owner is read only when that reaches past its field (12
        // + 4 = 16 bytes).
        if (entry.dwSize >= offsetof(THREADENTRY32, th32OwnerProcessID) + sizeof entry.th32OwnerProcessID &&
            entry.th32OwnerProcessID == process && entry.th32ThreadID != self) {
            ids.push_back(entry.th32ThreadID);
        }
        entry.dwSize = sizeof entry;
    }
    CloseHandle(snapshot);
    threads_.reserve(ids.size());

    DWORD failedId = 0;
    const char* failedStep = nullptr;
    for (DWORD id : ids) {
        HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_SET_CONTEXT |
                                       THREAD_QUERY_INFORMATION,
                                   FALSE, id);
        if (thread == nullptr) continue;  // ended since the snapshot
        // An ended thread is skipped, since it can run no code; a live one that cannot be
        // suspended makes the whole hold fail.
        if (SuspendThread(thread) == static_cast<DWORD>(-1)) {
            DWORD exitCode = 0;
            const bool ended = GetExitCodeThread(thread, &exitCode) && exitCode != STILL_ACTIVE;
            CloseHandle(thread);
            if (ended) continue;
            failedId = id;
            failedStep = "suspended";
            break;
        }
        CONTEXT context{};
        context.ContextFlags = CONTEXT_CONTROL;
        if (!GetThreadContext(thread, &context)) {
            // This thread is not in threads_ yet, so Release would not resume it.
            ResumeThread(thread);
            CloseHandle(thread);
            failedId = id;
            failedStep = "inspected";
            break;
        }
        threads_.push_back({thread, static_cast<std::uint32_t>(context.Eip), false});  // within the reserve
    }
    if (failedStep != nullptr) {
        // Resuming comes before the message, because assigning the string may allocate.
        Release();
        if (error != nullptr) {
            char text[96];
            std::snprintf(text, sizeof text, "thread %lu could not be %s", static_cast<unsigned long>(failedId),
                          failedStep);
            *error = text;
        }
        return false;
    }
    return true;
}

void HeldThreads::SetInstructionPointer(std::size_t index, std::uint32_t eip) noexcept {
    threads_[index].eip = eip;
    threads_[index].moved = true;
}

void HeldThreads::Release() noexcept {
    for (Thread& t : threads_) {
        if (t.moved) {
            CONTEXT context{};
            context.ContextFlags = CONTEXT_CONTROL;
            // The context is read again so that only Eip changes and the other control registers
            // go back as they were.
            if (GetThreadContext(t.handle, &context)) {
                context.Eip = t.eip;
                SetThreadContext(t.handle, &context);
            }
        }
        ResumeThread(t.handle);
        CloseHandle(t.handle);
    }
    threads_.clear();
}

}  // namespace kit
