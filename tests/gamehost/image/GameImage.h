#pragma once

// Lays out the parts of the 1.0 US game image that the modules read, hook and redirect: the
// version signature, the eight hooked functions as small working functions that begin with the
// game's own bytes, and a call at each event call site.

#include <cstdint>
#include <vector>

namespace gamehost {

enum class Executable { UsCompact, UsHoodlum, Eu };

constexpr std::uint32_t kImageBase = 0x00400000;
constexpr std::uint32_t kImageSize = 0x00C00000;
constexpr std::uint32_t kEventCallee = 0x00401100;
constexpr std::uint32_t kEventCallCount = 0x00C00000;  // data: calls that reached the game's routine
constexpr std::uint32_t kEventLastObject = 0x00C00004;  // data: ECX of the last such call
constexpr std::uint32_t kEventCalleeResult = 0x5A5A;
constexpr std::uint32_t kHookedResult = 0x00C0000C;  // data: the last result of a hooked function
constexpr std::uint32_t kWeaponMarkerAddress = 0x00C97B24;  // read by two of the hooked functions

// Every event call site of the game that the modules use.
extern const std::vector<std::uint32_t> kEventCallSites;
// The call sites of events whose routine is a member function (the object comes in ECX).
constexpr std::uint32_t kPauseSoundsSite = 0x747FA5;
constexpr std::uint32_t kPedRemovalSite = 0x5E880C;
constexpr std::uint32_t kPerFrameSite = 0x53E981;
constexpr std::uint32_t kRenderWareShutdownSite = 0x53D910;

// The hooked functions in the order of the modules' table.
extern const std::uint32_t kHookSites[8];
// The game functions that only the hub hooks, besides its engine's: the frontend's per-frame
// routine (menu input) and the give-weapon routine (inventory bridge). The stand-in game places them.
extern const std::uint32_t kHubOnlyHookSites[2];

bool LayOutGameImage(Executable executable);

// Changes one byte of game code (for tests of foreign patches).
void PatchCodeByte(std::uint32_t address, std::uint8_t value);

// Runs the game's call at an event call site, as the game would.
std::uint32_t CallEventSite(std::uint32_t site);
std::uint32_t CallEventSiteWithObject(std::uint32_t site, void* object);

// Calls each hooked function with fixed arguments; the results show whether the calls still
// reach the game's code with their arguments intact. Five of the eight are void in the game, so a
// detour that does not keep EAX is right: the results the functions noted show that they ran.
enum class HookedResults { Returned, Noted };
std::vector<std::uint32_t> CallHookedFunctions(HookedResults which = HookedResults::Returned);
std::vector<std::uint32_t> ExpectedHookedResults();

std::vector<std::uint8_t> ReadBytes(std::uint32_t address, std::size_t count);

// Bytes of every hook site, the hub's own included, and every event call site, to show that
// nothing was touched.
std::vector<std::uint8_t> SnapshotSites();

std::uint32_t JumpTarget(std::uint32_t site);  // 0 unless the site starts with E9
std::uint32_t CallTarget(std::uint32_t site);  // where the 5-byte call (E8) at site leads
// Where code at address goes on after the jumps (E9) in private memory that lie in its way: the
// relays an inline-hook or event kit places before a detour or a dispatcher. The address itself when
// none lies there.
std::uint32_t PastRelays(std::uint32_t address);

}  // namespace gamehost
