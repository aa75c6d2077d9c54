#pragma once

// The picture tools' canvas: an RGB image in floats that triangles and lines are blended into with
// their alpha, written out as a PNG with Debian's libpng.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <png.h>

namespace pictures {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;  // 0..1
};

// A colour packed as the game's vertices hold it: alpha, red, green, blue from the high byte down.
inline Rgba FromArgb(std::uint32_t argb) {
    return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
            ((argb >> 24) & 0xFF) / 255.0f};
}

struct Canvas {
    int width, height;
    std::vector<float> rgb;  // 0..1

    Canvas(int w, int h, Rgba background = {})
        : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3) {
        for (std::size_t i = 0; i < rgb.size(); i += 3) {
            rgb[i] = background.r;
            rgb[i + 1] = background.g;
            rgb[i + 2] = background.b;
        }
    }
    float* At(int x, int y) { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
    void Blend(int x, int y, float r, float g, float b, float a) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        float* p = At(x, y);
        p[0] += (r - p[0]) * a;
        p[1] += (g - p[1]) * a;
        p[2] += (b - p[2]) * a;
    }
    void Blend(int x, int y, const Rgba& c) { Blend(x, y, c.r, c.g, c.b, c.a); }
    // Additive blending, as the game draws glowing effects: the colour times its alpha is added.
    void Add(int x, int y, float r, float g, float b, float a) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        float* p = At(x, y);
        p[0] = std::min(1.0f, p[0] + r * a);
        p[1] = std::min(1.0f, p[1] + g * a);
        p[2] = std::min(1.0f, p[2] + b * a);
    }
};

// Fills a screen triangle, each vertex with its own colour blended across it.
inline void FillTriangle(Canvas& c, const float (&x)[3], const float (&y)[3], const Rgba (&colour)[3],
                         bool additive = false) {
    const float minX = std::min({x[0], x[1], x[2]}), maxX = std::max({x[0], x[1], x[2]});
    const float minY = std::min({y[0], y[1], y[2]}), maxY = std::max({y[0], y[1], y[2]});
    auto edge = [](float ax, float ay, float bx, float by, float px, float py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    const float area = edge(x[0], y[0], x[1], y[1], x[2], y[2]);
    if (area == 0 || !std::isfinite(area)) return;
    // One colour is used as it stands: weights that sum to nearly 1 would shift it by a rounding.
    auto same = [](const Rgba& p, const Rgba& q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; };
    const bool flat = same(colour[0], colour[1]) && same(colour[0], colour[2]);
    for (int py = std::max(0, static_cast<int>(minY)); py <= std::min(c.height - 1, static_cast<int>(maxY)); ++py) {
        for (int px = std::max(0, static_cast<int>(minX)); px <= std::min(c.width - 1, static_cast<int>(maxX)); ++px) {
            const float sx = px + 0.5f, sy = py + 0.5f;
            const float w0 = edge(x[1], y[1], x[2], y[2], sx, sy) / area;
            const float w1 = edge(x[2], y[2], x[0], y[0], sx, sy) / area;
            const float w2 = edge(x[0], y[0], x[1], y[1], sx, sy) / area;
            // Half-open edges, so triangles that share an edge do not blend it twice.
            if (!(w0 >= 0 && w1 >= 0 && w2 > 0)) continue;
            Rgba at = colour[0];
            if (!flat) {
                at = {colour[0].r * w0 + colour[1].r * w1 + colour[2].r * w2,
                      colour[0].g * w0 + colour[1].g * w1 + colour[2].g * w2,
                      colour[0].b * w0 + colour[1].b * w1 + colour[2].b * w2,
                      colour[0].a * w0 + colour[1].a * w1 + colour[2].a * w2};
            }
            additive ? c.Add(px, py, at.r, at.g, at.b, at.a) : c.Blend(px, py, at);
        }
    }
}

inline void FillTriangle(Canvas& c, const float (&x)[3], const float (&y)[3], const Rgba& colour,
                         bool additive = false) {
    FillTriangle(c, x, y, {colour, colour, colour}, additive);
}

// A line one pixel wide, stepped along its longer axis.
inline void DrawLine(Canvas& c, float x0, float y0, float x1, float y1, const Rgba& colour) {
    const float steps = std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)));
    if (!std::isfinite(steps)) return;
    const int n = std::max(1, static_cast<int>(steps));
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / n;
        c.Blend(static_cast<int>(std::floor(x0 + (x1 - x0) * t)), static_cast<int>(std::floor(y0 + (y1 - y0) * t)),
                colour);
    }
}

inline bool WritePng(const Canvas& c, const std::string& path) {
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(c.width) * c.height * 3);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i] = static_cast<std::uint8_t>(std::lround(std::clamp(c.rgb[i], 0.0f, 1.0f) * 255.0f));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(c.width);
    image.height = static_cast<png_uint_32>(c.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rows.data(), c.width * 3, nullptr) != 0;
}

}  // namespace pictures
