/*
 * Writes optional trace lines as JSON. Each Write function first asks its TracePath whether a file
 * is configured, then formats the line into a stack buffer through Line, and appends it only if it
 * fitted whole. The output set by SetTraceOutput is shared by both writers; without one, the first
 * call settles on an empty path and tracing stays off until a reset.
 */
#include "ombrix/engine/vardel/trace/VardelTrace.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ombrix {

namespace {

constexpr std::uint32_t kPathUnits = 1024;

const TraceOutput* output = nullptr;

// One writer's path, read from its variable on the first call.
struct TracePath {
    const wchar_t* variable;
    std::atomic<int> state{0};  // 0 unread, 1 reading, 2 ready
    wchar_t path[kPathUnits] = {};

    bool Ready() {
        int expected = 0;
        // The exchange lets one thread read the variable. Another that arrives meanwhile does not
        // wait: it sees state 1 in the final test, gets false and drops its line. The release
        // store of 2 publishes the path to the acquiring loads.
        if (state.load(std::memory_order_acquire) != 2 && state.compare_exchange_strong(expected, 1)) {
            std::memset(path, 0, sizeof path);
            if (output != nullptr) {
                const std::uint32_t n = output->readVariable(variable, path, kPathUnits);
                // A result of at least the buffer size means the value did not fit, so tracing is
                // turned off instead of using a cut path.
                if (n >= kPathUnits) path[0] = 0;
            }
            path[kPathUnits - 1] = 0;
            state.store(2, std::memory_order_release);
        }
        return state.load(std::memory_order_acquire) == 2 && path[0] != 0;
    }
};

TracePath vardelPath{L"OMBRIX_VARDEL_TRACE"};
TracePath quellothPath{L"OMBRIX_QUELLOTH_TRACE"};

// Appends text while the whole line fits its buffer; once a piece does not fit, nothing more is
// written and the line is refused whole.
struct Line {
    char* out;
    std::size_t length = 0;
    bool overflowed = false;
    void Text(const char* s) {
        const std::size_t n = std::strlen(s);
        // One byte is kept for the terminator: at length 1000 of 1024, 23 more characters fit.
        // Length stays at or below capacity - 1, so the unsigned subtraction cannot wrap.
        if (overflowed || n > kTraceLineCapacity - 1 - length) {
            overflowed = true;
            return;
        }
        std::memcpy(out + length, s, n);
        length += n;
        out[length] = 0;
    }
    std::size_t Close() {
        // The closing brace goes through the same check, so a line lacking only its end is refused
        // as well.
        Text("}\n");
        if (!overflowed) return length;
        out[0] = 0;
        return 0;
    }
    void Number(float v, const char* format) {
        // JSON has no literal for NaN or infinity.
        if (!std::isfinite(v)) return Text("null");
        char buf[64];
        std::snprintf(buf, sizeof buf, format, static_cast<double>(v));
        Text(buf);
    }
    void Integer(const char* format, long long v) {
        // The format carries the key as well as the number; the longest in use, the target key
        // with -2147483648, takes 21 characters.
        char buf[32];
        std::snprintf(buf, sizeof buf, format, v);
        Text(buf);
    }
    void Vector(const game::RwV3d& v, const char* format) {
        Text("[");
        Number(v.x, format);
        Text(",");
        Number(v.y, format);
        Text(",");
        Number(v.z, format);
        Text("]");
    }
};

}  // namespace

// The reset makes both writers read their variables again through the new output, so a path
// obtained from the old one is not kept.
void SetTraceOutput(const TraceOutput* o) {
    output = o;
    ResetTraceWriters();
}

void ResetTraceWriters() {
    vardelPath.state.store(0);
    quellothPath.state.store(0);
}

std::size_t FormatVardelTraceLine(char* out, const char* event, std::uint32_t kind, std::uint32_t time,
                                  std::int32_t target, const char* reason, const game::RwV3d& p,
                                  const game::RwV3d& q, float before, float after) {
    Line l{out};
    out[0] = 0;
    l.Text("{\"event\":\"");
    // Event and reason are copied unescaped, so they must contain no quotes, backslashes or
    // control characters.
    l.Text(event);
    l.Integer("\",\"kind\":%llu", kind);
    l.Integer(",\"time\":%llu", time);
    l.Integer(",\"target\":%lld", target);
    l.Text(",\"reason\":\"");
    l.Text(reason);
    l.Text("\",\"p\":");
    l.Vector(p, "%.6f");
    l.Text(",\"q\":");
    l.Vector(q, "%.6f");
    l.Text(",\"before\":");
    l.Number(before, "%.6f");
    l.Text(",\"after\":");
    l.Number(after, "%.6f");
    return l.Close();
}

std::size_t FormatQuellothTraceLine(char* out, const char* event, std::uint32_t time, std::int32_t target,
                                    const game::RwV3d& p) {
    Line l{out};
    out[0] = 0;
    l.Text("{\"event\":\"");
    l.Text(event);
    l.Integer("\",\"time\":%llu", time);
    l.Integer(",\"target\":%lld", target);
    l.Text(",\"p\":");
    l.Vector(p, "%.5f");
    return l.Close();
}

void WriteVardelTrace(const char* event, std::uint32_t kind, std::uint32_t time, std::int32_t target,
                      const char* reason, const game::RwV3d& p, const game::RwV3d& q, float before, float after) {
    if (!vardelPath.Ready()) return;
    char line[kTraceLineCapacity];
    const std::size_t n = FormatVardelTraceLine(line, event, kind, time, target, reason, p, q, before, after);
    // Output is set here: a non-empty path can only have been read through one, and replacing it
    // resets the state.
    if (n != 0) output->appendLine(vardelPath.path, line, n);
}

void WriteQuellothTrace(const char* event, std::uint32_t time, std::int32_t target, const game::RwV3d& p) {
    if (!quellothPath.Ready()) return;
    char line[kTraceLineCapacity];
    const std::size_t n = FormatQuellothTraceLine(line, event, time, target, p);
    if (n != 0) output->appendLine(quellothPath.path, line, n);
}

}  // namespace ombrix
