#pragma once

#include <cstdint>

namespace kit {

// Both write the call's displacement while the process's other threads are held.

// Redirects the 5-byte relative call (E8) at site to destination. The site is rewritten only when it
// holds such a call whose destination lies in executable memory; the call's old destination is
// returned through previousDestination. False (also when the threads cannot be held) leaves the
// site untouched.
bool RedirectCallSite(std::uint32_t site, std::uint32_t destination, std::uint32_t* previousDestination);

// Puts back the call to previousDestination, but only while the site still calls destination: a
// later module that wrapped this redirection keeps its own. Threads that cannot be held do not
// stop it: the module whose destination it is may be unloading.
bool RestoreCallSite(std::uint32_t site, std::uint32_t destination, std::uint32_t previousDestination);

}  // namespace kit
