#pragma once

// Relays: one jump (E9 rel32) each, in the executable memory the kit allocates for its trampolines,
// never in a module's image. A redirected call site and a hooked target reach this module's code
// through a relay of their own. When the module unloads under another module's chain (a later
// module's redirection or hook took over the site and now reaches this module's relay), the relay is
// aimed at the code that stood there before this module, so the chain goes on without the module.

#include <cstdint>

namespace kit {

// A relay near nearby (within reach of a rel32 from it) jumping to destination; 0 when no memory
// could be had.
std::uint32_t CreateCodeRelay(std::uint32_t nearby, std::uint32_t destination) noexcept;

// Aims the relay at destination with one aligned 4-byte write: a thread passing through it takes
// the old jump or the new one. False when the relay's memory could not be written.
bool AimCodeRelay(std::uint32_t relay, std::uint32_t destination) noexcept;

// Aims a relay that outlives its module at destination for the rest of the process: what a module
// does with the relays that other modules' chains still reach when it unloads. When the whole
// process is ending nothing is touched: no code will run through the relay again.
void RetireCodeRelay(std::uint32_t relay, std::uint32_t destination) noexcept;

// True while the whole process is ending (its other threads are gone, possibly in the middle of a
// lock): what unloads then leaves every relay and lock alone.
bool ProcessIsEnding() noexcept;

// Gives the relay's memory back; only for a relay that nothing jumps to any more.
void FreeCodeRelay(std::uint32_t relay) noexcept;

}  // namespace kit
