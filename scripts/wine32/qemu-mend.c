/* Preloaded into 32-bit Wine processes that run under qemu-i386 user emulation (qemu-user 7.2).
 * It mends the two places where that qemu differs from the kernel in ways Wine depends on:
 *
 * - mmap with MAP_FIXED_NOREPLACE: qemu takes the address as a mere hint and may map elsewhere.
 *   Wine reserves its address space with this flag and trusts that a success is at the address it
 *   asked for, so a mapping anywhere else is given back and reported as EEXIST, as the kernel does.
 * - signal contexts: qemu leaves the trap number at -1 for every fault, and Wine's fault handlers
 *   choose between page fault, access violation, illegal instruction and the rest by that number.
 *   The handlers Wine installs are wrapped so that they see the number the processor would give,
 *   worked out from the signal and its si_code.
 *
 * It also keeps the exit code of the program that `run` started. The wineserver kills a process
 * with SIGKILL one second after its last thread has gone, and under emulation on a busy machine
 * the process is often still tearing down then: the code the program exited with would be lost.
 * `run` names a file in OMBRIX_WINE32_EXIT_FILE. The first process of the run claims it by putting
 * its process id into OMBRIX_WINE32_EXIT_PID; Wine may exec itself again under the same id, while
 * the processes it starts have ids of their own and leave the file alone. The claimant writes its
 * exit code there as it exits. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <ucontext.h>
#include <unistd.h>

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

enum { kTrapDivide = 0, kTrapDebug = 1, kTrapBreakpoint = 3, kTrapOverflow = 4, kTrapInvalidOpcode = 6,
       kTrapProtection = 13, kTrapPageFault = 14, kTrapFpu = 16, kTrapAlignment = 17 };

typedef void *MmapFn(void *, size_t, int, int, int, off64_t);

static void *NextMmap64(void *addr, size_t len, int prot, int flags, int fd, off64_t offset) {
    static MmapFn *next;
    if (next == NULL) next = (MmapFn *)dlsym(RTLD_NEXT, "mmap64");
    return next(addr, len, prot, flags, fd, offset);
}

void *mmap64(void *addr, size_t len, int prot, int flags, int fd, off64_t offset) {
    if (!(flags & MAP_FIXED_NOREPLACE) || (flags & MAP_FIXED)) {
        return NextMmap64(addr, len, prot, flags, fd, offset);
    }
    void *got = NextMmap64(addr, len, prot, flags & ~MAP_FIXED_NOREPLACE, fd, offset);
    if (got == MAP_FAILED || got == addr) return got;
    munmap(got, len);
    errno = EEXIST;
    return MAP_FAILED;
}

void *mmap(void *addr, size_t len, int prot, int flags, int fd, off_t offset) {
    return mmap64(addr, len, prot, flags, fd, (off64_t)offset);
}

typedef void Handler(int, siginfo_t *, void *);
static Handler *wrapped[NSIG];

static int IsFaultSignal(int sig) {
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE || sig == SIGTRAP;
}

static int TrapNumber(int sig, int code) {
    switch (sig) {
    case SIGSEGV: return (code == SEGV_MAPERR || code == SEGV_ACCERR) ? kTrapPageFault : kTrapProtection;
    case SIGBUS: return code == BUS_ADRALN ? kTrapAlignment : kTrapPageFault;
    case SIGILL: return kTrapInvalidOpcode;
    case SIGTRAP: return code == TRAP_TRACE ? kTrapDebug : kTrapBreakpoint;
    case SIGFPE:
        if (code == FPE_INTDIV) return kTrapDivide;
        if (code == FPE_INTOVF) return kTrapOverflow;
        return kTrapFpu;
    }
    return -1;
}

static void WithTrapNumber(int sig, siginfo_t *info, void *context) {
    greg_t *trap = &((ucontext_t *)context)->uc_mcontext.gregs[REG_TRAPNO];
    /* A signal sent by a process (si_code <= 0) carries no fault, so it keeps what qemu gave. */
    if (info != NULL && info->si_code > 0 && *trap == (greg_t)-1) *trap = TrapNumber(sig, info->si_code);
    wrapped[sig](sig, info, context);
}

typedef int SigactionFn(int, const struct sigaction *, struct sigaction *);

int sigaction(int sig, const struct sigaction *act, struct sigaction *old) {
    static SigactionFn *next;
    if (next == NULL) next = (SigactionFn *)dlsym(RTLD_NEXT, "sigaction");
    if (sig <= 0 || sig >= NSIG) return next(sig, act, old);

    Handler *before = wrapped[sig];
    int result;
    if (act != NULL && IsFaultSignal(sig) && (act->sa_flags & SA_SIGINFO) &&
        act->sa_handler != SIG_DFL && act->sa_handler != SIG_IGN) {
        struct sigaction mine = *act;
        mine.sa_sigaction = WithTrapNumber;
        result = next(sig, &mine, old);
        if (result == 0) wrapped[sig] = act->sa_sigaction;
    } else {
        result = next(sig, act, old);
        if (result == 0 && act != NULL) wrapped[sig] = NULL;
    }
    /* The caller is told about its own handler, never about the wrapper. */
    if (result == 0 && old != NULL && (old->sa_flags & SA_SIGINFO) && old->sa_sigaction == WithTrapNumber) {
        old->sa_sigaction = before;
    }
    return result;
}

static char exitFile[4096];

__attribute__((constructor)) static void ClaimExitFile(void) {
    const char *name = getenv("OMBRIX_WINE32_EXIT_FILE");
    if (name == NULL || strlen(name) >= sizeof exitFile) return;
    char self[16];
    snprintf(self, sizeof self, "%ld", (long)getpid());
    const char *claimant = getenv("OMBRIX_WINE32_EXIT_PID");
    if (claimant == NULL) {
        setenv("OMBRIX_WINE32_EXIT_PID", self, 1);
    } else if (strcmp(claimant, self) != 0) {
        return;
    }
    strcpy(exitFile, name);
}

void exit(int status) {
    typedef void ExitFn(int);
    if (exitFile[0] != '\0') {
        char text[16];
        const int length = snprintf(text, sizeof text, "%d\n", status & 0xFF);
        const int fd = open(exitFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            if (write(fd, text, (size_t)length) != length) { /* the caller then keeps what the kernel says */ }
            close(fd);
        }
    }
    ((ExitFn *)dlsym(RTLD_NEXT, "exit"))(status);
    _exit(status);
}
