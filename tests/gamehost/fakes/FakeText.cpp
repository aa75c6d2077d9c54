#include "tests/gamehost/fakes/FakeText.h"

#include <cstdint>

#include "game/CallingConventions.h"
#include "tests/gamehost/image/FakeRoutine.h"

namespace gamehost {

namespace {

void GAME_CDECL SetHelpMessage(const char* text, bool quick, bool permanent, bool addToBrief) {
    RecordCall(kHelpBox, {Word(quick), Word(permanent), Word(addToBrief)}, text ? text : "");
}

void GAME_CDECL PrintString(float x, float y, const char* text) {
    RecordCall(kPrintString, {Word(x), Word(y)}, text ? text : "");
}

// The text state setters, one stand-in per argument shape, each recording its own address.
template <std::uint32_t Address>
void GAME_CDECL SetFloat(float v) { RecordCall(Address, {Word(v)}); }
template <std::uint32_t Address>
void GAME_CDECL SetFloats(float a, float b) { RecordCall(Address, {Word(a), Word(b)}); }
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
    PlaceRoutine(0x719380, &SetFloats<0x719380>);  // scale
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
}

std::vector<std::string> HelpTexts() {
    std::vector<std::string> texts;
    for (const Call& call : CallsTo(kHelpBox)) texts.push_back(call.text);
    return texts;
}

std::vector<PrintedText> PrintedTexts() {
    std::vector<PrintedText> texts;
    for (const Call& call : CallsTo(kPrintString)) texts.push_back({FloatOf(call.args[0]), FloatOf(call.args[1]), call.text});
    return texts;
}

}  // namespace gamehost
