/*
 * Converts DrawingML custom geometry and VML path strings into freeform drawings made of straight
 * segments in points. Both readers first collect subpaths in the path's own coordinates, with
 * curves already flattened, then to_drawing scales them to the shape and sanitize_freeform
 * enforces the final limits. Limits on paths, points, characters and numbers are checked while
 * reading as well, which bounds the work for oversized input. A result with no usable path is
 * reported as no geometry. The last functions read ink tool names and numbers out of object names.
 */
#include "docx/drawing/freeform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/utf.h"
#include "docx/values.h"

namespace tressel::docx {

namespace {

using PointD = std::pair<double, double>;
// Integers up to this size, and their sums and differences here, are exact in a double, so end
// points can be compared for equality.
constexpr double kMaxPathValue = 1'000'000'000'000.0;

struct Subpath {
    std::vector<PointD> pts;
    bool closed = false;
};

double clamp_value(double v) { return std::clamp(v, -kMaxPathValue, kMaxPathValue); }

// The 8 points at t = 1/8 .. 8/8 of the curve over `ctrl` (de Casteljau).
template <class Out>
void flatten_bezier(std::span<const PointD> ctrl, Out&& out) {
    std::array<PointD, 16> work{};
    const size_t n = std::min(ctrl.size(), work.size());
    for (int k = 1; k <= 8; ++k) {
        const double t = k / 8.0;
        std::copy_n(ctrl.begin(), n, work.begin());
        for (size_t level = n; level > 1; --level)
            for (size_t i = 0; i + 1 < level; ++i)
                work[i] = {work[i].first + (work[i + 1].first - work[i].first) * t,
                           work[i].second + (work[i + 1].second - work[i].second) * t};
        out(work[0]);
    }
}

// Maps path coordinates to points by subtracting the origin and then multiplying by the factor. A
// shape 100 points wide with a coordinate width of 1000 has factor 0.1, so x = 500 with origin 0
// lands at 50. Point lists are cut here too, because a flattened curve can run past the limit
// while reading. With `keep_closed` false every path comes out open.
doc::Freeform to_drawing(const std::vector<Subpath>& subs, double fx, double fy, double ox, double oy, float w,
                         float h, bool keep_closed) {
    doc::Freeform f;
    f.w = w;
    f.h = h;
    f.alpha = 1;
    for (const Subpath& s : subs) {
        if (f.paths.size() >= kFreeformMaxPaths) break;
        doc::FreePath p;
        p.closed = keep_closed && s.closed;
        const size_t n = std::min(s.pts.size(), kFreeformMaxPoints);
        p.pts.reserve(n);
        for (size_t i = 0; i < n; ++i)
            p.pts.emplace_back(static_cast<float>((s.pts[i].first - ox) * fx),
                               static_cast<float>((s.pts[i].second - oy) * fy));
        f.paths.push_back(std::move(p));
    }
    return f;
}

// ---- DrawingML custom geometry ---------------------------------------------

std::optional<double> path_factor(const XmlElement& path, const char* attr, float shape_size) {
    double unit = static_cast<double>(shape_size) * 12'700.0;
    if (auto v = xml_attr(path, attr))
        if (auto n = parse_xml_int(*v); n && *n > 0) unit = static_cast<double>(*n);
    if (unit > 0 && std::isfinite(unit)) return static_cast<double>(shape_size) / unit;
    return std::nullopt;
}

// Up to 8 points of one command, after room for the current point.
struct CommandPoints {
    // Slot 0 is left for the current point, so that a curve's control points lie in one contiguous
    // span without copying. There is no bounds check in push_back; command_points stops at 8.
    // Calling front or back on an empty set would give slot 1 or slot 0, not a point of the
    // command, so callers test empty first.
    std::array<PointD, 9> ctrl{};
    size_t count = 0;  // points of the command, from ctrl[1]
    bool empty() const { return count == 0; }
    PointD front() const { return ctrl[1]; }
    PointD back() const { return ctrl[count]; }
    void push_back(PointD p) { ctrl[++count] = p; }
};

// The points of one command: its `a:pt` children with integer x and y, at most 8.
CommandPoints command_points(const XmlElement& cmd) {
    CommandPoints pts;
    for (const XmlNode& n : cmd.children) {
        if (pts.count >= 8) break;
        const XmlElement* p = n.element();
        if (p == nullptr || p->name != "a:pt") continue;
        const auto xs = xml_attr(*p, "x");
        const auto ys = xml_attr(*p, "y");
        const auto x = xs ? parse_xml_int(*xs) : std::nullopt;
        const auto y = ys ? parse_xml_int(*ys) : std::nullopt;
        // A point with one bad coordinate is dropped whole, and the points after it move up.
        if (!x || !y) continue;
        pts.push_back({clamp_value(static_cast<double>(*x)), clamp_value(static_cast<double>(*y))});
    }
    return pts;
}

// Runs the commands of one path element in order and returns its subpaths. `cur` is the subpath
// being built and is moved to `ended` by a close, by the next move, or at the end of the path.
// Command names are compared without their namespace prefix, and unknown commands are skipped.
std::vector<Subpath> read_path_commands(const XmlElement& path) {
    std::vector<Subpath> ended;
    Subpath cur;
    const auto end_current = [&](bool closed) {
        // Repeated closes or moves therefore produce no empty subpaths.
        if (cur.pts.empty()) return;
        cur.closed = closed;
        ended.push_back(std::move(cur));
        cur = {};
    };
    for (const XmlNode& n : path.children) {
        // Checked before each command, so one curve may still add its 8 points to a nearly full
        // subpath. A full one ends the reading of this whole path element.
        if (cur.pts.size() > kFreeformMaxPoints - 1 || ended.size() >= kFreeformMaxPaths) break;
        const XmlElement* cmd = n.element();
        if (cmd == nullptr) continue;
        const std::string_view name = xml_local_name(cmd->name);
        if (name == "close") {
            end_current(true);
            continue;
        }
        const bool move = name == "moveTo", line = name == "lnTo";
        const bool curve = name == "cubicBezTo" || name == "quadBezTo";
        if (!move && !line && !curve) continue;
        CommandPoints pts = command_points(*cmd);
        if (move) {
            // Happens even when the move has no readable point; the next line or curve then opens
            // a subpath of its own.
            end_current(false);
            if (!pts.empty()) cur.pts.push_back(pts.front());
        } else if (line) {
            if (!pts.empty()) cur.pts.push_back(pts.front());
        } else if (!pts.empty()) {
            // With no current point there is nothing to curve from, so only the end point of the
            // curve is kept, as the start of a subpath.
            if (cur.pts.empty()) {
                cur.pts.push_back(pts.back());
            } else {
                pts.ctrl[0] = cur.pts.back();
                flatten_bezier(std::span<const PointD>(pts.ctrl.data(), pts.count + 1),
                               [&](PointD p) { cur.pts.push_back(p); });
            }
        }
    }
    if (!cur.pts.empty() && ended.size() < kFreeformMaxPaths) {
        // A subpath left without a close command still counts as closed if it returns to its first
        // point. More than two points are required, so a line drawn out and back is closed but a
        // doubled point is not.
        cur.closed = cur.pts.size() > 2 && cur.pts.front() == cur.pts.back();
        ended.push_back(std::move(cur));
    }
    return ended;
}

// ---- VML paths --------------------------------------------------------------

struct VmlBuilder {
    // The current point lives apart from `sub`, because it outlasts the subpath and is the base
    // for relative commands and for a line drawn after a close.
    PointD cur{0, 0};
    std::vector<PointD> sub;
    std::vector<Subpath> ended;
    bool no_fill = false, no_stroke = false;

    bool done() const { return ended.size() >= kFreeformMaxPaths; }

    void end(bool closed) {
        if (sub.empty()) return;
        // Closing moves the current point back to the start of the subpath. This must be read
        // before `sub` is moved away.
        if (closed) cur = sub.front();
        ended.push_back({std::move(sub), closed});
        sub = {};
    }
    void start(PointD p) {
        end(false);
        // Ending the previous subpath may have used the last free place, in which case no new one
        // is opened.
        if (done()) return;
        sub.push_back(p);
        cur = p;
    }
    void line(PointD p) {
        // After a close or an end, a line opens a new subpath from the current point. Once the
        // subpath is full further points are dropped, but the current point still advances so that
        // relative commands stay in step.
        if (sub.empty()) sub.push_back(cur);
        if (sub.size() < kFreeformMaxPoints) sub.push_back(p);
        cur = p;
    }
    static PointD rel(PointD base, PointD d) {
        return {clamp_value(base.first + d.first), clamp_value(base.second + d.second)};
    }

    // Executes one lower-case command with all its arguments. Arguments are used in pairs, an odd
    // last number is ignored, and names without a branch here do nothing.
    void run(std::string_view name, std::span<const double> args) {
        if (done()) return;
        const size_t pairs = args.size() / 2;
        const auto pair = [&](size_t i) { return PointD{args[2 * i], args[2 * i + 1]}; };
        if (name == "m" || name == "t") {
            const bool relative = name == "t";
            for (size_t i = 0; i < pairs && !done(); ++i) {
                // Every pair of a relative move counts from the point before it: from 10,10 the
                // arguments 5,5,5,5 start at 15,15 and draw to 20,20.
                const PointD p = relative ? rel(cur, pair(i)) : pair(i);
                if (i == 0)
                    start(p);
                else
                    line(p);
            }
        } else if (name == "l" || name == "qx" || name == "qy") {
            // The quarter-ellipse commands are drawn as straight lines through their points.
            for (size_t i = 0; i < pairs; ++i) line(pair(i));
        } else if (name == "r") {
            for (size_t i = 0; i < pairs; ++i) line(rel(cur, pair(i)));
        } else if (name == "c" || name == "v") {
            const bool relative = name == "v";
            for (size_t g = 0; g + 3 <= pairs; g += 3) {
                const PointD from = cur;
                std::array<PointD, 4> ctrl{from, pair(g), pair(g + 1), pair(g + 2)};
                // All three offsets count from the start of the segment, not from one another.
                // `from` is needed because flattening moves the current point. A trailing group of
                // fewer than three pairs is ignored.
                if (relative)
                    for (size_t k = 1; k < 4; ++k) ctrl[k] = rel(from, ctrl[k]);
                flatten_bezier(ctrl, [&](PointD p) { line(p); });
                cur = ctrl[3];
            }
        } else if (name == "qb") {
            // Of this curve only the last point is used, reached by a straight line.
            if (pairs > 0) line(pair(pairs - 1));
        } else if (name == "at" || name == "wa" || name == "ar" || name == "wr") {
            const bool fresh = name == "ar" || name == "wr";
            // Each arc takes four pairs, of which only the last two are used, joined by a straight
            // segment. The `fresh` forms start a new subpath at the third pair, the others draw a
            // line to it from the current point.
            for (size_t g = 0; g + 4 <= pairs && !done(); g += 4) {
                if (fresh)
                    start(pair(g + 2));
                else
                    line(pair(g + 2));
                if (done()) break;
                line(pair(g + 3));
            }
        } else if (name == "x") {
            end(true);
        } else if (name == "e") {
            end(false);
        } else if (name == "nf") {
            no_fill = true;
        } else if (name == "ns") {
            no_stroke = true;
        }
    }
};

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Tokenises the path and runs each command as soon as its arguments are in.
void run_vml_path(std::string_view text, VmlBuilder& b) {
    static constexpr std::array<std::string_view, 11> kPairs{"nf", "ns", "ae", "al", "at", "ar",
                                                             "wa", "wr", "qx", "qy", "qb"};
    text = text.substr(0, std::min(text.size(), kVmlPathMaxChars));
    enum class Last { None, Command, Comma, Number } last = Last::None;
    char name[3] = {};
    bool have_command = false;
    std::vector<double> args;
    size_t kept = 0;
    const auto push = [&](double v) {
        if (!have_command || kept >= kVmlPathMaxNumbers) return;
        ++kept;
        args.push_back(v);
    };
    const auto flush = [&] {
        if (have_command) b.run(name, args);
        args.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (is_ascii_letter(c)) {
            // An omitted argument counts as 0 when a comma or a command letter has nothing after
            // it: "m,l" yields the arguments 0 and 0 for the move. The extra 0 pushed for commands
            // such as x is harmless, since they read no arguments.
            if (last == Last::Comma || last == Last::Command) push(0);
            flush();
            have_command = true;
            name[0] = lower(c);
            // Clearing both bytes removes the second letter of an earlier two-letter command and
            // keeps the name null-terminated for `run`.
            name[1] = name[2] = 0;
            if (i + 1 < text.size()) {
                const char two[2] = {lower(c), lower(text[i + 1])};
                // Two letters are tried before one, so "nfe" reads as nf followed by e. Letter
                // pairs outside the table, such as "xe", are two commands.
                if (std::ranges::find(kPairs, std::string_view(two, 2)) != kPairs.end()) {
                    name[1] = two[1];
                    ++i;
                }
            }
            ++i;
            last = Last::Command;
        } else if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
            const bool negative = c == '-';
            size_t j = (c == '+' || c == '-') ? i + 1 : i;
            double v = 0;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
                // Limiting at every digit keeps long digit runs from growing to infinity.
                v = std::min(v * 10 + (text[j] - '0'), kMaxPathValue);
                ++j;
            }
            if (j < text.size() && text[j] == '.') {
                // Digits after the point are skipped, so 1.9 counts as 1. A bare sign or point
                // still advances the scan and counts as 0.
                ++j;
                while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
            }
            push(negative ? -v : v);
            i = j;
            last = Last::Number;
        } else if (c == ',') {
            if (last == Last::Comma || last == Last::Command) push(0);
            ++i;
            last = Last::Comma;
        } else {
            ++i;
        }
    }
    if (last == Last::Comma || last == Last::Command) push(0);
    flush();
    if (!b.sub.empty() && !b.done()) b.end(false);
}

// "a,b": a when it reads as an integer, b when it does too (0 otherwise).
std::optional<std::pair<double, double>> split_pair(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    const size_t comma = text->find(',');
    const auto first = parse_xml_int(text->substr(0, comma));
    if (!first) return std::nullopt;
    double second = 0;
    if (comma != std::string_view::npos)
        if (auto v = parse_xml_int(text->substr(comma + 1))) second = static_cast<double>(*v);
    return std::pair{clamp_value(static_cast<double>(*first)), clamp_value(second)};
}

float clean_size(float v) {
    if (!std::isfinite(v)) return 0;
    // Negative sizes end up as 0, and so does an infinite one through the test above.
    v = std::clamp(v, -kFreeformMaxCoord, kFreeformMaxCoord);
    return v > 0 ? v : 0;
}

}  // namespace

std::optional<doc::Freeform> read_custom_geometry(const XmlElement& sp_pr, float width, float height) {
    const XmlElement* geom = xml_find_child(sp_pr, "a:custGeom");
    const XmlElement* list = geom != nullptr ? xml_find_child(*geom, "a:pathLst") : nullptr;
    if (list == nullptr) return std::nullopt;
    doc::Freeform out;
    out.w = width;
    out.h = height;
    out.alpha = 1;
    size_t visited = 0;
    for (const XmlNode& n : list->children) {
        // Visited elements are counted apart from the paths produced, so a long list of empty path
        // elements also ends at the limit.
        if (visited >= kFreeformMaxPaths || out.paths.size() >= kFreeformMaxPaths) break;
        const XmlElement* path = n.element();
        if (path == nullptr || path->name != "a:path") continue;
        ++visited;
        const double fx = path_factor(*path, "w", width).value_or(1.0 / 12'700.0);
        const double fy = path_factor(*path, "h", height).value_or(1.0 / 12'700.0);
        // A missing attribute differs from "none" and so counts as filled. For an unfilled path
        // the closed flags are dropped.
        const bool filled = xml_attr(*path, "fill") != "none";
        const std::vector<Subpath> subs = read_path_commands(*path);
        doc::Freeform part = to_drawing(subs, fx, fy, 0, 0, width, height, filled);
        for (doc::FreePath& p : part.paths) {
            if (out.paths.size() >= kFreeformMaxPaths) break;
            out.paths.push_back(std::move(p));
        }
    }
    out = sanitize_freeform(out);
    if (out.paths.empty()) return std::nullopt;
    return out;
}

std::optional<VmlPath> parse_vml_path(std::string_view path, std::optional<std::string_view> coordsize,
                                      std::optional<std::string_view> coordorigin, float width, float height) {
    // An @ refers to a formula value, which is not evaluated here, so such a path is refused as a
    // whole.
    if (path.find('@') != std::string_view::npos) return std::nullopt;
    double cw = 1000, ch = 1000;
    if (auto size = split_pair(coordsize)) {
        // Missing, zero or negative extents become 1000, which keeps the divisions below valid. A
        // coordsize of "500" gives 500 by 1000.
        cw = size->first > 0 ? size->first : 1000;
        ch = size->second > 0 ? size->second : 1000;
    }
    const auto origin = split_pair(coordorigin).value_or(std::pair{0.0, 0.0});
    VmlBuilder b;
    run_vml_path(path, b);
    VmlPath out;
    out.drawing = to_drawing(b.ended, static_cast<double>(width) / cw, static_cast<double>(height) / ch,
                             origin.first, origin.second, width, height, true);
    out.drawing = sanitize_freeform(out.drawing);
    if (out.drawing.paths.empty()) return std::nullopt;
    out.no_fill = b.no_fill;
    out.no_stroke = b.no_stroke;
    return out;
}

// Builds a bounded copy with finite numbers. The path limit applies to the input, so empty paths
// use up places although they are left out of the result.
doc::Freeform sanitize_freeform(const doc::Freeform& f) {
    doc::Freeform out;
    out.w = clean_size(f.w);
    out.h = clean_size(f.h);
    out.alpha = std::isfinite(f.alpha) ? std::clamp(f.alpha, 0.0f, 1.0f) : 1.0f;
    out.ink = f.ink;
    out.order = f.order;
    const size_t count = std::min(f.paths.size(), kFreeformMaxPaths);
    for (size_t i = 0; i < count; ++i) {
        doc::FreePath p;
        p.closed = f.paths[i].closed;
        for (const auto& [x, y] : f.paths[i].pts) {
            // Skipped before the limit is checked, so a bad point does not use up a place; its
            // neighbours become directly joined.
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            if (p.pts.size() >= kFreeformMaxPoints) break;
            p.pts.emplace_back(std::clamp(x, -kFreeformMaxCoord, kFreeformMaxCoord),
                               std::clamp(y, -kFreeformMaxCoord, kFreeformMaxCoord));
        }
        if (!p.pts.empty()) out.paths.push_back(std::move(p));
    }
    return out;
}

std::optional<doc::InkTool> parse_ink_tool(std::string_view word) {
    std::string w(word);
    for (char& c : w) c = lower(c);
    if (w == "pen") return doc::InkTool::Pen;
    if (w == "pencil") return doc::InkTool::Pencil;
    if (w == "highlighter") return doc::InkTool::Highlighter;
    return std::nullopt;
}

std::optional<doc::InkTool> parse_ink_tool_token(std::string_view name) {
    const auto words = drel::base::split_unicode_words(name);
    // The first word must be exactly "Ink", while the tool after it may be in any case: "Ink Pen"
    // gives the pen.
    if (words.size() < 2 || words[0] != "Ink") return std::nullopt;
    return parse_ink_tool(words[1]);
}

// Finds the first usable number written as # and digits, looking only from the fourth word on.
// "Ink pen stroke #+12" gives 12, and a word that fails is passed over in favour of a later one.
std::optional<uint32_t> parse_hash_number_token(std::string_view name) {
    const auto words = drel::base::split_unicode_words(name);
    for (size_t i = 3; i < words.size(); ++i) {
        std::string_view w = words[i];
        if (!w.starts_with('#')) continue;
        w.remove_prefix(1);
        if (w.starts_with('+')) w.remove_prefix(1);
        if (w.empty() || !std::ranges::all_of(w, [](char c) { return c >= '0' && c <= '9'; })) continue;
        uint64_t v = 0;
        bool fits = true;
        for (char c : w) {
            v = v * 10 + static_cast<uint64_t>(c - '0');
            // Testing after every digit stops before the 64-bit value could wrap, however long the
            // word is. 4294967295 is still accepted, 4294967296 is not.
            if (v > UINT32_MAX) {
                fits = false;
                break;
            }
        }
        if (fits) return static_cast<uint32_t>(v);
    }
    return std::nullopt;
}

}  // namespace tressel::docx
