// Draws the hub's weapon wheel and settings menu through the real drawing code into a recording
// backend and rasterises what was recorded into PNG files, so people can look at the layouts.
//
//   build/host/hub_pictures docs/pictures
//
// Triangles are filled with alpha blending; texts are set in a small 5x7 block font with the
// recorder's advance per character (lower case shown as capitals); icons are stand-in outlines.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/hub/menu/SettingsMenu.h"
#include "ombrix/hub/menu/SettingsMenuDrawing.h"
#include "ombrix/hub/wheel/WeaponWheel.h"
#include "tests/fixtures/RecordingOverlay.h"
#include "tools/pictures/PictureCanvas.h"

namespace {

using namespace ombrix;

using pictures::Canvas;

// A dusk-coloured stand-in for the game's picture, so the dimming shows.
Canvas DuskCanvas(int w, int h) {
    // Red rises from 0.35 at the top towards 0.70 at the bottom while blue falls from 0.60 towards
    // 0.30, and green grows from 0.45 at the left towards 0.65 at the right.
    Canvas canvas(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float* p = canvas.At(x, y);
            const float fy = static_cast<float>(y) / h, fx = static_cast<float>(x) / w;
            p[0] = 0.35f + 0.35f * fy;
            p[1] = 0.45f + 0.2f * fx;
            p[2] = 0.6f - 0.3f * fy;
        }
    }
    return canvas;
}

void FillTriangle(Canvas& c, const fixtures::RecordedTriangle& t) {
    pictures::FillTriangle(c, t.x, t.y, pictures::FromArgb(t.argb));
}

// 5x7 glyphs, one 5-bit row each (bit 4 leftmost).
struct Glyph {
    char c;
    std::array<std::uint8_t, 7> rows;
};
// Searched from the front by GlyphFor, which compares capitals only, so a lower-case entry added
// here would never be found.
constexpr Glyph kFont[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},                      {'.', {0, 0, 0, 0, 0, 0x0C, 0x0C}},
    {',', {0, 0, 0, 0, 0x0C, 0x04, 0x08}},             {':', {0, 0x0C, 0x0C, 0, 0x0C, 0x0C, 0}},
    {';', {0, 0x0C, 0x0C, 0, 0x0C, 0x04, 0x08}},       {'-', {0, 0, 0, 0x1F, 0, 0, 0}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}}, {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0, 0x04}},    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0, 0x04}},
    {'\'', {0x04, 0x04, 0x08, 0, 0, 0, 0}},            {'<', {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}},
    {'>', {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}}, {'=', {0, 0, 0x1F, 0, 0x1F, 0, 0}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}}, {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {'+', {0, 0x04, 0x04, 0x1F, 0x04, 0x04, 0}},       {'_', {0, 0, 0, 0, 0, 0, 0x1F}},
};
// Drawn for a character the font lacks, so the gap shows in the picture instead of passing for a
// space.
constexpr std::array<std::uint8_t, 7> kUnknownGlyph = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F};

// The reference points into the constant tables and stays valid for the whole run. Only a to z are
// folded to capitals; other characters must match an entry exactly or they get the unknown glyph.
const std::array<std::uint8_t, 7>& GlyphFor(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& g : kFont) {
        if (g.c == c) return g.rows;
    }
    return kUnknownGlyph;
}

// Sets the text in equal steps of one advance per character, painting each set bit of a glyph as a
// small rectangle. The text size comes from the recorded scales, so it follows the layout being
// drawn.
void DrawText(Canvas& canvas, const fixtures::RecordedText& t) {
    const float advance = fixtures::kRecordedCharAdvance * t.scaleX;
    // The width works out at a sixth of the advance: five columns for the glyph and one left empty
    // as the gap. An advance of 12 gives cells 2 pixels wide, so 10 pixels of letter and 2 of
    // space. Seven rows share 18 pixels of height at scale 1.
    const float cellW = advance * 5.0f / 6.0f / 5.0f, cellH = 18.0f * t.scaleY / 7.0f;
    const float width = advance * static_cast<float>(t.text.size());
    // Text that is not left-aligned is centred on x: ten characters with an advance of 12 are 120
    // wide and start 60 pixels left of it. The width includes the gap after the last character.
    const float left = t.leftAligned ? t.x : t.x - width / 2;
    // Each glyph cell covers the pixels it overlaps by the share it covers: at 720 lines a cell is
    // narrower than a pixel, and whole pixels per cell would run the letters together.
    auto plot = [&](float x0, float y0, float r, float g, float b, float a) {
        const float x1 = x0 + cellW, y1 = y0 + cellH;
        for (int y = static_cast<int>(std::floor(y0)); y < static_cast<int>(std::ceil(y1)); ++y) {
            // The overlap of the cell with this pixel row, from 0 to 1; the columns below work the
            // same way. A cell from 2.25 to 3.5 gives pixel 2 a share of 0.75 and pixel 3 a share
            // of 0.5, and the two shares multiply into the alpha.
            const float covY = std::min(y1, y + 1.0f) - std::max(y0, static_cast<float>(y));
            for (int x = static_cast<int>(std::floor(x0)); x < static_cast<int>(std::ceil(x1)); ++x) {
                const float covX = std::min(x1, x + 1.0f) - std::max(x0, static_cast<float>(x));
                canvas.Blend(x, y, r, g, b, a * covX * covY);
            }
        }
    };
    // The whole shadow is laid down before any letter, so the shadow of one character cannot
    // darken the face of its neighbour. It is black with alpha 230, whatever the text's own alpha.
    for (int pass = 0; pass < 2; ++pass) {  // the game's drop shadow first, one pixel down and right
        const float shift = pass == 0 ? 1.0f : 0.0f;
        const float r = pass == 0 ? 0 : t.colour.r / 255.0f, g = pass == 0 ? 0 : t.colour.g / 255.0f,
                    b = pass == 0 ? 0 : t.colour.b / 255.0f, a = pass == 0 ? 230 / 255.0f : t.colour.a / 255.0f;
        for (std::size_t i = 0; i < t.text.size(); ++i) {
            const auto& rows = GlyphFor(t.text[i]);
            for (int row = 0; row < 7; ++row) {
                for (int col = 0; col < 5; ++col) {
                    if (rows[row] & (0x10 >> col)) {
                        plot(left + advance * i + cellW * col + shift, t.y + cellH * row + shift, r, g, b, a);
                    }
                }
            }
        }
    }
}

// A stand-in icon: an outline inside the quad with a faint fill. A real icon is a picture with a
// transparent background, and the wheel sets a sector's label where the quad's lower edge lies; an
// opaque square would hide the label that the game shows.
void DrawQuad(Canvas& canvas, const fixtures::RecordedQuad& q) {
    const float a = q.colour.a / 255.0f;
    // Taken from the width but applied to all four sides: a quad 100 by 100 keeps its middle 64 by
    // 64. A quad lower than 0.36 of its width has nothing left and draws nothing.
    const float inset = 0.18f * (q.right - q.left);
    const float left = q.left + inset, right = q.right - inset, top = q.top + inset, bottom = q.bottom - inset;
    const float line = (q.right - q.left) > 50 ? 2.0f : 1.0f;
    for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y) {
        for (int x = static_cast<int>(left); x < static_cast<int>(right); ++x) {
            // The far sides use <= because the loops stop before right and bottom. With left 18,
            // right 82 and a line of 2, columns 18 and 19 and columns 80 and 81 are frame, two on
            // each side.
            const bool frame = x - left < line || right - x <= line || y - top < line || bottom - y <= line;
            if (frame) {
                canvas.Blend(x, y, 0.95f, 0.95f, 0.95f, a);
            } else {
                canvas.Blend(x, y, 0.95f, 0.95f, 0.95f, 0.12f * a);
            }
        }
    }
}

// Replays the shapes in the order they were recorded, since blending makes later ones cover
// earlier ones. The kind picks the list and the index is the position within that list, so drawing
// list by list would lose the layering.
void Rasterise(Canvas& canvas, const fixtures::OverlayRecording& rec) {
    for (auto [kind, index] : rec.order) {
        if (kind == 0) FillTriangle(canvas, rec.triangles[index]);
        if (kind == 1) DrawText(canvas, rec.texts[index]);
        if (kind == 2) DrawQuad(canvas, rec.quads[index]);
    }
}

// One recorder and one batch serve all the pictures in turn. Call Begin, draw into the batch it
// returns, then Save; the recording lasts until the next Begin.
struct Picture {
    fixtures::RecordingOverlay recorder;
    std::unique_ptr<OverlayBatch> batch = std::make_unique<OverlayBatch>();
    OverlayBatch& Begin() {
        // Without this the shapes of the previous picture would be painted again under the new
        // one.
        recorder.Recording().Clear();
        ResetOverlayBatch(*batch, recorder.Backend());
        return *batch;
    }
    // The size must be the screen size the drawing was laid out for, because the recorded
    // coordinates are used as pixels without scaling.
    bool Save(int w, int h, const std::string& path) {
        Canvas canvas = DuskCanvas(w, h);
        Rasterise(canvas, recorder.Recording());
        const bool ok = pictures::WritePng(canvas, path);
        std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
        return ok;
    }
};

// Fills every slot as available and unequipped by choice of the caller, who changes single slots
// afterwards. A highlight of -1 leaves the pointer at the view's defaults.
WheelView WheelScene(float w, float h, int highlight) {
    WheelView view;
    view.screenWidth = w;
    view.screenHeight = h;
    view.highlight = highlight;
    for (std::size_t i = 0; i < kWeaponCount; ++i) {
        WheelSlotView& slot = view.slots[i];
        slot.available = true;
        slot.rounds = i == 4 ? 1 : 12;
        slot.reserve = weaponlib::kInfiniteReserve;
        slot.total = slot.rounds;
        slot.hasIcon = i < 2 || i == 3 || i == 4;  // the modules' coloured icons and two HUD icons
        // Each slot with an icon gets its own non-zero number, such as 0x1003 for slot 3; here it
        // only has to mark an icon, as DrawQuad paints an outline and no texture.
        slot.iconRaster = slot.hasIcon ? static_cast<std::uint32_t>(0x1000 + i) : 0;
    }
    if (highlight >= 0) {
        // Ten sectors make 36 degrees each, and the quarter turn taken off puts highlight 0 at (0,
        // -160). Highlight 3 gives 108 - 90 = 18 degrees, so the pointer is near (152, 49), in
        // agreement with the highlight set above.
        const float a = 2.0f * 3.14159265f * static_cast<float>(highlight) / 10.0f - 3.14159265f / 2.0f;
        view.pointerX = std::cos(a) * 160;
        view.pointerY = std::sin(a) * 160;
    }
    return view;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "docs/pictures";
    Picture picture;
    bool ok = true;

    // The numbers are slot indices, and -1 stands for no slot.
    struct WheelCase {
        const char* name;
        int highlight;
        int equipped;
        int unavailable;
    };
    const WheelCase wheels[] = {{"wheel-nothing-equipped", 3, -1, -1},
                                {"wheel-vorthengun-equipped", 1, 1, -1},
                                {"wheel-lightning-unavailable", 7, -1, 7},
                                {"wheel-centre-highlighted", -1, 0, -1}};
    // Both screen sizes run through all four cases, and the size goes into the file name so that
    // the pictures do not overwrite each other.
    for (auto [w, h] : {std::pair{1920, 1080}, {1280, 720}}) {
        for (const WheelCase& c : wheels) {
            WheelView view = WheelScene(static_cast<float>(w), static_cast<float>(h), c.highlight);
            if (c.equipped >= 0) view.slots[c.equipped].equipped = true;
            if (c.unavailable >= 0) view.slots[c.unavailable].available = false;
            DrawWeaponWheel(view, picture.Begin());
            // Save runs even after an earlier failure, so one file that cannot be written does not
            // hold back the rest; the failure still reaches the exit code.
            ok &= picture.Save(w, h, folder + "/" + c.name + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png");
        }
    }

    // Indexed by page number, so the order must follow the page constants and there must be a name
    // for each page up to kPageKeyConflict; a page without one would read past the end.
    const char* pageNames[] = {"root", "ammunition", "weapon-list", "weapon", "controls",
                               "audio", "reset", "key-capture", "key-conflict"};
    HubSettings block;
    // The same weapon index as menu.weapon below, so the weapon page is built for a weapon with
    // changed settings.
    block.weapons[5] = {1, 1, 1};
    block.zimbleMusicPercent = 45;
    for (std::uint32_t page = 0; page <= kPageKeyConflict; ++page) {
        // A new menu for each page, so no selection or hover carries over from the page before.
        SettingsMenu menu;
        menu.page = page;
        menu.weapon = 5;
        menu.returnPage = kPageAudio;
        menu.selection = page == kPageAudio ? 1 : 0;
        menu.hover = page == kPageWeaponList ? 5 : -1;
        menu.pointerX = 400;
        // For the weapon list this is (45 + 76 + 160 + 15) * 1.5 = 444, meant to lie on row 5 to
        // match the hover; it has to follow the menu's layout distances.
        menu.pointerY = page == kPageWeaponList ? (45 + 76 + 32 * 5 + 15) * 1.5f : 600;  // scale 1.5 on this screen
        menu.pendingKey = 'Q';
        menu.conflictText = "Assigned GTA control: PED CYCLE WEAPON LEFT";
        MenuPageView view;
        menu.BuildPage(view, block, 1920, 1080);
        DrawSettingsMenu(view, picture.Begin());
        ok &= picture.Save(1920, 1080, folder + "/menu-" + std::to_string(page) + "-" + pageNames[page] + ".png");
    }

    SettingsMenu longText;
    MenuPageView view;
    longText.BuildPage(view, block, 1920, 1080);
    // Replaced between building and drawing: BuildPage fills the view, so the text has to go in
    // after it.
    view.rows[0].description =
        "A description longer than the panel is wrapped at a word onto a second line, and a second line that "
        "still does not fit is cut and ends in three dots so the status line below stays readable.";
    DrawSettingsMenu(view, picture.Begin());
    ok &= picture.Save(1920, 1080, folder + "/menu-long-description.png");
    // Zero only when every picture was written, so a calling script can tell.
    return ok ? 0 : 1;
}
