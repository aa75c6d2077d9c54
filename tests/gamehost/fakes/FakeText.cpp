/*
 * Places recording functions at the addresses of the game's text routines, from the help box to
 * the font buffer. HelpTexts and PrintedTexts rebuild what was shown from the shared call log, in
 * the order it returns the calls. The one piece of state kept here is the last horizontal scale,
 * which the width measurement needs.
 */
#include "tests/gamehost/fakes/FakeText.h"

#include <cstdint>

#include "game/CallingConventions.h"
#include "tests/gamehost/image/FakeRoutine.h"

namespace gamehost {

namespace {

constexpr std::uint32_t kSetScale = 0x719380;
// Held as the float's 32-bit pattern, the form in which arguments are recorded; FloatOf turns it
// back.
std::uint32_t lastScaleX = Word(1.0f);

void GAME_CDECL SetHelpMessage(const char* text, bool quick, bool permanent, bool addToBrief) {
    // A null text is recorded as an empty one, because a string cannot be built from null.
    RecordCall(kHelpBox, {Word(quick), Word(permanent), Word(addToBrief)}, text ? text : "");
}

void GAME_CDECL PrintString(float x, float y, const char* text) {
    RecordCall(kPrintString, {Word(x), Word(y)}, text ? text : "");
}

// Ten units per character at scale 1, as a proportional font's average.
float GAME_CDECL StringWidth(const char* text, bool, bool) {
    float width = 0.0f;
    for (const char* c = text; c != nullptr && *c != '\0'; ++c) width += 10.0f;
    // Three characters at scale 2 measure 3 * 10 * 2 = 60. A null text measures 0.
    return width * FloatOf(lastScaleX);
}

void GAME_CDECL RenderFontBuffer() { RecordCall(kRenderFontBuffer, {}); }

// The text state setters, one stand-in per argument shape, each recording its own address.
template <std::uint32_t Address>
void GAME_CDECL SetFloat(float v) { RecordCall(Address, {Word(v)}); }
// A function cannot tell which address it was reached through, so the address is a template
// argument and each setter gets its own copy to record under.
template <std::uint32_t Address>
void GAME_CDECL SetFloats(float a, float b) {
    // Only the horizontal scale affects the width; the second value is just recorded.
    if (Address == kSetScale) lastScaleX = Word(a);
    RecordCall(Address, {Word(a), Word(b)});
}
template <std::uint32_t Address>
void GAME_CDECL SetWord(std::uint32_t v) { RecordCall(Address, {v}); }
template <std::uint32_t Address>
void GAME_CDECL SetBool(bool v) { RecordCall(Address, {Word(v)}); }
template <std::uint32_t Address>
void GAME_CDECL SetBools(bool a, bool b) { RecordCall(Address, {Word(a), Word(b)}); }

}  // namespace

void InstallFakeText() {
    PlaceRoutine(kHelpBox, &SetHelpMessage);
    PlaceRoutine(kPrintString, &PrintString);
    // A scale set before installing would otherwise carry over into the widths measured
    // afterwards.
    lastScaleX = Word(1.0f);
    PlaceRoutine(kSetScale, &SetFloats<kSetScale>);
    PlaceRoutine(0x719420, &SetFloat<0x719420>);   // slant
    PlaceRoutine(0x719430, &SetWord<0x719430>);    // colour
    PlaceRoutine(0x719490, &SetWord<0x719490>);    // style
    PlaceRoutine(0x7194F0, &SetFloat<0x7194F0>);   // right-justify wrap
    PlaceRoutine(0x719500, &SetFloat<0x719500>);   // alpha fade
    PlaceRoutine(0x719510, &SetWord<0x719510>);    // drop colour
    PlaceRoutine(0x719570, &SetWord<0x719570>);    // drop shadow position
    PlaceRoutine(0x719590, &SetWord<0x719590>);    // edge
    PlaceRoutine(0x7195B0, &SetBool<0x7195B0>);    // proportional
    PlaceRoutine(0x7195C0, &SetBools<0x7195C0>);   // background
    PlaceRoutine(0x719600, &SetBool<0x719600>);    // justify
    PlaceRoutine(0x719610, &SetWord<0x719610>);    // orientation
    PlaceRoutine(0x7194D0, &SetFloat<0x7194D0>);   // wrap
    PlaceRoutine(0x7194E0, &SetFloat<0x7194E0>);   // centre size
    PlaceRoutine(0x71A0E0, &StringWidth);
    PlaceRoutine(kRenderFontBuffer, &RenderFontBuffer);
}

std::vector<std::string> HelpTexts() {
    std::vector<std::string> texts;
    for (const Call& call : CallsTo(kHelpBox)) texts.push_back(call.text);
    return texts;
}

std::vector<PrintedText> PrintedTexts() {
    std::vector<PrintedText> texts;
    // PrintString records x and y as the first two words, so they are turned back into floats
    // here.
    for (const Call& call : CallsTo(kPrintString)) texts.push_back({FloatOf(call.args[0]), FloatOf(call.args[1]), call.text});
    return texts;
}

}  // namespace gamehost
