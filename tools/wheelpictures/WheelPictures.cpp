// Draws the weapon wheel through the recording overlay and rasterises what was recorded into PNG
// pictures: flat triangles blended over a dark backdrop, texts as boxes of their colour and size,
// icons as rectangles. Usage: wheel-pictures OUTPUT_FOLDER

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/hub/wheel/WeaponWheel.h"
#include "tests/fixtures/RecordingOverlay.h"

namespace {

// Three bytes a pixel, rows from the top down with no padding, so pixel (x, y) starts at (y *
// width + x) * 3. Triangle and Box both write through Blend, and WritePng hands the rows to libpng
// straight from this vector, so the layout must stay as it is.
struct Canvas {
    int width, height;
    std::vector<std::uint8_t> rgb;

    Canvas(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3) {
        // A dusk-coloured backdrop, so that translucent parts read as they do over the game.
        for (int y = 0; y < h; ++y) {
            // t runs from 0 in the top row to just under 1 in the last. At height 1080 the colour
            // goes from (70, 80, 95) at the top to (109, 109, 104) at the bottom, the fractions
            // being cut off.
            const float t = static_cast<float>(y) / static_cast<float>(h);
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
                p[0] = static_cast<std::uint8_t>(70 + 40 * t);
                p[1] = static_cast<std::uint8_t>(80 + 30 * t);
                p[2] = static_cast<std::uint8_t>(95 + 10 * t);
            }
        }
    }

    // Pixels outside the canvas are dropped here, which is what lets Box pass coordinates it has
    // not clamped. The sum is done in int and peaks at 255 * 255, so the quotient fits a byte. Red
    // 255 at alpha 128 over 70 gives (32640 + 8890) / 255 = 162; alpha 0 leaves the pixel
    // unchanged and alpha 255 replaces it.
    void Blend(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        const int alpha = a;
        p[0] = static_cast<std::uint8_t>((r * alpha + p[0] * (255 - alpha)) / 255);
        p[1] = static_cast<std::uint8_t>((g * alpha + p[1] * (255 - alpha)) / 255);
        p[2] = static_cast<std::uint8_t>((b * alpha + p[2] * (255 - alpha)) / 255);
    }

    // Pixel centres inside the triangle (either winding).
    void Triangle(const fixtures::RecordedTriangle& t) {
        const std::uint8_t a = static_cast<std::uint8_t>(t.argb >> 24), r = static_cast<std::uint8_t>(t.argb >> 16),
                           g = static_cast<std::uint8_t>(t.argb >> 8), b = static_cast<std::uint8_t>(t.argb);
        // The bounding box is clamped to the canvas, so a triangle wholly outside it gives an
        // empty range and the loops do not run.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({t.x[0], t.x[1], t.x[2]}))));
        const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({t.x[0], t.x[1], t.x[2]}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({t.y[0], t.y[1], t.y[2]}))));
        const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({t.y[0], t.y[1], t.y[2]}))));
        const auto edge = [](float ax, float ay, float bx, float by, float px, float py) {
            return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
        };
        // Twice the signed area, with its sign set by the winding. Dividing the edge values by it
        // makes the weights positive inside for both windings. For (0,0), (4,0), (0,4) it is 16,
        // and the pixel centre (0.5, 0.5) gets 12/16, 2/16 and 2/16, which sum to 1. A zero area
        // must leave before that division.
        const float area = edge(t.x[0], t.y[0], t.x[1], t.y[1], t.x[2], t.y[2]);
        if (area == 0) return;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                const float w0 = edge(t.x[1], t.y[1], t.x[2], t.y[2], px, py) / area;
                const float w1 = edge(t.x[2], t.y[2], t.x[0], t.y[0], px, py) / area;
                const float w2 = edge(t.x[0], t.y[0], t.x[1], t.y[1], px, py) / area;
                if (w0 >= 0 && w1 >= 0 && w2 >= 0) Blend(x, y, r, g, b, a);
            }
        }
    }

    // Edges are cut to whole pixels, with right and bottom exclusive: left 10 and right 13 cover
    // columns 10 to 12, of which 10 and 12 are rim. A filled box keeps the full alpha on its rim
    // and a third inside, so 255 becomes 85 there and the outline stays visible. Equal edges draw
    // nothing.
    void Box(float left, float top, float right, float bottom, ombrix::OverlayColour c, bool filled) {
        for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y) {
            for (int x = static_cast<int>(left); x < static_cast<int>(right); ++x) {
                const bool rim = y == static_cast<int>(top) || y == static_cast<int>(bottom) - 1 ||
                                 x == static_cast<int>(left) || x == static_cast<int>(right) - 1;
                if (filled || rim) Blend(x, y, c.r, c.g, c.b, filled && !rim ? c.a / 3 : c.a);
            }
        }
    }

    bool WritePng(const std::string& path) const {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // With no error handlers given, libpng reports a failure in the calls below by jumping
        // back to this setjmp, which then returns nonzero. The one branch therefore cleans up
        // after failed creation and failed writing alike.
        if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            std::fclose(file);
            return false;
        }
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            png_write_row(png, const_cast<png_bytep>(&rgb[static_cast<std::size_t>(y) * width * 3]));
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        // Buffered bytes may reach the disk only at the close, so its result decides whether the
        // picture counts as written.
        return std::fclose(file) == 0;
    }
};

// The font's cell height at scale 1, for the text boxes.
constexpr float kTextCellHeight = 18.0f;

// Replays the recording in its drawn order, because blending depends on what already lies
// underneath. The kind picks the list and the index the entry in it: 0 is a triangle, 1 a text,
// the rest quads.
void Rasterise(const fixtures::OverlayRecording& rec, Canvas& canvas) {
    for (const auto& [kind, index] : rec.order) {
        if (kind == 0) {
            canvas.Triangle(rec.triangles[index]);
        } else if (kind == 1) {
            const fixtures::RecordedText& t = rec.texts[index];
            // The width is estimated from the character count at one fixed advance. A text that is
            // not left aligned is centred on its x: 60 wide at x 100 covers 70 to 130. An empty
            // text has no width and leaves no box.
            const float w = static_cast<float>(t.text.size()) * fixtures::kRecordedCharAdvance * t.scaleX;
            const float left = t.leftAligned ? t.x : t.x - w / 2;
            canvas.Box(left, t.y, left + w, t.y + kTextCellHeight * t.scaleY, t.colour, true);
        } else {
            const fixtures::RecordedQuad& q = rec.quads[index];
            canvas.Box(q.left, q.top, q.right, q.bottom, q.colour, true);
        }
    }
}

// The state each picture starts from: every slot available, the first two with 20 rounds and an
// icon, the others with 12 and none. The raster values 0x1000 and 0x1001 are only nonzero marks
// that differ from each other.
ombrix::WheelView BaseView(float width, float height) {
    ombrix::WheelView view;
    view.screenWidth = width;
    view.screenHeight = height;
    for (std::size_t i = 0; i < view.slots.size(); ++i) {
        ombrix::WheelSlotView& s = view.slots[i];
        s.available = true;
        s.rounds = i < 2 ? 20 : 12;
        s.reserve = weaponlib::kInfiniteReserve;
        s.total = 32;
        s.hasIcon = i < 2;
        s.iconRaster = i < 2 ? 0x1000 + static_cast<std::uint32_t>(i) : 0;
    }
    return view;
}

// The name becomes part of the file name, so it must be unique in the table. The change is a plain
// function pointer, so its lambda cannot capture anything.
struct Picture {
    const char* name;
    void (*change)(ombrix::WheelView&);
};

const Picture kPictures[] = {
    {"nothing-equipped", [](ombrix::WheelView&) {}},
    {"weapon-module-equipped",
     [](ombrix::WheelView& v) {
         v.slots[1].equipped = true;
         v.highlight = 1;
         // The pointer sits 160 from the centre at -0.3 pi, about (94, -129).
         v.pointerX = std::cos(-0.3f * 3.14159265f) * 160;
         v.pointerY = std::sin(-0.3f * 3.14159265f) * 160;
     }},
    {"one-unavailable",
     [](ombrix::WheelView& v) {
         v.slots[6].available = false;
         v.highlight = 6;
         // Here it is 150 from the centre at 0.7 pi, about (-88, 121).
         v.pointerX = std::cos(0.7f * 3.14159265f) * 150;
         v.pointerY = std::sin(0.7f * 3.14159265f) * 150;
     }},
    {"centre-highlighted", [](ombrix::WheelView& v) { v.slots[4].equipped = true; }},
};

}  // namespace

// Writes each picture at both sizes, eight files in all, and prints each path once it is written.
// The first failed write ends the run with 1, and wrong usage gives 2. The output folder has to
// exist already, as nothing here creates it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wheel-pictures OUTPUT_FOLDER\n");
        return 2;
    }
    fixtures::RecordingOverlay overlay;
    auto batch = std::make_unique<ombrix::OverlayBatch>();
    const int sizes[][2] = {{1920, 1080}, {1280, 720}};
    for (const auto& size : sizes) {
        for (const Picture& picture : kPictures) {
            ombrix::WheelView view = BaseView(static_cast<float>(size[0]), static_cast<float>(size[1]));
            picture.change(view);
            // The overlay and batch serve all the pictures, so the recording is emptied before
            // each draw; otherwise the shapes of earlier pictures would be rasterised again.
            overlay.Recording().Clear();
            ombrix::ResetOverlayBatch(*batch, overlay.Backend());
            ombrix::DrawWeaponWheel(view, *batch);
            Canvas canvas(size[0], size[1]);
            Rasterise(overlay.Recording(), canvas);
            // Gives, for example, wheel-one-unavailable-1280x720.png inside the given folder.
            const std::string path = std::string(argv[1]) + "/wheel-" + picture.name + "-" + std::to_string(size[0]) + "x" +
                                     std::to_string(size[1]) + ".png";
            if (!canvas.WritePng(path)) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
            std::printf("%s\n", path.c_str());
        }
    }
    return 0;
}
