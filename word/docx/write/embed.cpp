/*
 * Writes embedded objects back into a package from the markup and parts kept when the document was
 * read. write_embedded_object drives the work: it parses the markup, checks that the parts it
 * names exist, copies them with the parts they lead to, relates them to the story part, and last
 * puts the new relationship ids and the current frame into the markup. Copies are queued in
 * ctx.pending_parts, with a rename map from kept name to written name. Used names, drawing ids,
 * budgets and XML check results live in the context, so what one object gets depends on the
 * objects written before it.
 */
#include "docx/write/embed.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <set>

#include "base/utf.h"
#include "docx/drawing/smartart_geometry.h"
#include "docx/package.h"
#include "docx/read/kept_parts.h"
#include "docx/read/story/alt_text.h"
#include "docx/write/drawing_writers.h"
#include "docx/xml_write.h"
#include "platform/xml_reader.h"
#include "platform/xml_wellformed.h"

namespace tressel::docx {

namespace {

using IdMap = std::map<std::string, std::string, std::less<>>;

constexpr std::string_view kDiagramDataContentType = "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml";
// Relationship targets are made relative to this name. Only its folder matters for that, so the
// targets also hold for another story part written in `word/`.
constexpr std::string_view kStoryPartName = "word/document.xml";

// Null when the document holds no entry of that name. An entry can itself hold no data, so callers
// that read the bytes test both the pointer and what it points to.
const doc::SideBytes* side_bytes(const DocxWriteContext& ctx, std::string_view name) {
    const auto& m = ctx.document->side_data;
    const auto it = m.find(std::string(name));
    return it == m.end() ? nullptr : &it->second;
}

// A kept part that is XML by its content type or its name. The reader keeps
// such parts as bytes, without reading them.
bool is_xml_part(std::string_view name, std::string_view content_type) {
    // The bare suffix "xml" covers both "application/xml" and types ending in "+xml". Relationship
    // files are XML too, though their extension does not say so.
    const std::string type = ascii_lower_text(content_type);
    const std::string lower = ascii_lower_text(name);
    return type.ends_with("xml") || lower.ends_with(".xml") || lower.ends_with(".rels");
}

// Whether the bytes are a well-formed XML document, in UTF-8 (with or
// without its byte order mark) or in UTF-16 after its byte order mark.
bool is_well_formed_xml(std::span<const uint8_t> bytes) {
    auto text = [](std::span<const uint8_t> b) {
        return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
    };
    // UTF-16 is recognised only by its byte order mark, FF FE for little endian or FE FF for big
    // endian. Big-endian text has each byte pair swapped so that one strict converter serves both;
    // text it refuses counts as not well formed.
    if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        std::vector<uint8_t> le(bytes.begin() + 2, bytes.end());
        if (bytes[0] == 0xFE)
            for (size_t i = 0; i + 1 < le.size(); i += 2) std::swap(le[i], le[i + 1]);
        const auto utf8 = drel::base::utf16le_to_utf8_strict(le);
        return utf8 && drel::platform::xml_check_well_formed(*utf8).has_value();
    }
    // The mark is cut off before the check, so the checker sees the text from its first real
    // character.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) bytes = bytes.subspan(3);
    return drel::platform::xml_check_well_formed(text(bytes)).has_value();
}

// A kept XML part that is not well formed would make the whole package
// unreadable: it is left out (once noted) instead of copied.
bool kept_part_sound(DocxWriteContext& ctx, std::string_view name) {
    // A part without an entry or without bytes passes here, because there is nothing to check;
    // whether it exists at all is for kept_part_available to say.
    const auto entry = ctx.kept_manifest.find(name);
    const auto* bytes = side_bytes(ctx, name);
    if (entry == ctx.kept_manifest.end() || !bytes || !*bytes) return true;
    if (!is_xml_part(name, entry->second.content_type)) return true;
    // The verdict is remembered by kept name. This saves parsing a part again for each object that
    // uses it, and it is also what keeps the note below to one per part.
    if (const auto it = ctx.kept_xml_sound.find(name); it != ctx.kept_xml_sound.end()) return it->second;
    const bool sound = is_well_formed_xml(**bytes);
    ctx.kept_xml_sound.emplace(std::string(name), sound);
    if (!sound) ctx.left_out("kept part", fmt::format("\"{}\" is not well-formed XML", name));
    return sound;
}

// Brings a rotation into 0 up to but not including 360: 450 gives 90 and -90 gives 270. A value
// that is not finite gives 0.
double reduce_degrees(float rot) {
    if (!std::isfinite(rot)) return 0;
    double r = std::fmod(static_cast<double>(rot), 360.0);
    if (r < 0) r += 360.0;
    // Adding 360 to a tiny negative remainder such as -1e-20 rounds to exactly 360, which is
    // outside the range and means no rotation, so it becomes 0.
    if (!(r >= 0 && r < 360.0)) return 0;
    return r;
}

// std::clamp would let NaN through, so anything not finite becomes 0 first, even infinity, which
// does not go to the nearer bound. Every caller's range must therefore contain 0.
double clamp0(double v, double lo, double hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0; }

// A point is 12,700 EMU, so 1.5 pt gives "19050". There is no clamping here: callers bound their
// values, or llround could overflow.
std::string emu_text(double pt) {
    if (!std::isfinite(pt)) return "0";
    return std::to_string(static_cast<int64_t>(std::llround(pt * 12700.0)));
}

// An attribute already present is overwritten even with an empty value, so a description that was
// removed really disappears. A missing attribute is added only when there is something to say.
void set_attribute(XmlElement& e, std::string_view name, std::string_view value) {
    for (auto& a : e.attributes)
        if (a.name == name) {
            a.value = std::string(value);
            return;
        }
    if (!value.empty()) e.attributes.push_back({std::string(name), std::string(value)});
}

// Changes `cx` and `cy` only where they exist and adds neither, so an element that carries no size
// stays without one.
void set_extent_attributes(XmlElement& e, float w, float h) {
    for (auto& a : e.attributes) {
        if (a.name == "cx") a.value = extent_emu(w);
        else if (a.name == "cy") a.value = extent_emu(h);
    }
}

// The margins a rotated frame needs around its box, with the effect margins.
std::array<std::string, 4> rotated_effect_extent(float w, float h, const doc::Float& f) {
    // Turning a box widens or narrows the space it covers, so the offset for the width goes to
    // left and right and the one for the height to top and bottom. The effect margins are clamped
    // to 0..1584 pt before the offsets are added, so the clamp does not cut the rotation's share.
    const auto [dw, dh] = rotated_extent_offsets(f.rot, w, h);
    auto side = [&](size_t i) { return clamp0(f.effect[i], 0, 1584); };
    return {emu_text(side(0) + dw), emu_text(side(1) + dh), emu_text(side(2) + dw), emu_text(side(3) + dh)};
}

}  // namespace

// Reads one kept element back into a tree. Text or comments beside it are ignored, but no element
// or a second one is an error, since callers put exactly one object in place.
std::expected<XmlElement, DocxError> parse_kept_markup(std::string_view xml) {
    // Kept markup names its elements with the usual prefixes and declares
    // only the namespaces the tables do not know: read inside a wrapper that
    // declares them all.
    std::string wrapped = "<w:x";
    wrapped += next_xmlns_decl_text(root_namespace_attrs());
    wrapped += '>';
    wrapped += xml;
    wrapped += "</w:x>";
    auto root = read_xml_limited(wrapped);
    if (!root) return std::unexpected(root.error());
    // The elements are counted in full before one is moved out, so markup with a second element is
    // refused as a whole and not cut down to its first.
    const XmlElement* only = nullptr;
    for (XmlNode& c : root->children) {
        if (XmlElement* e = c.element()) {
            if (only) return std::unexpected(DocxError::malformed_xml("kept markup holds more than one element"));
            only = e;
        }
    }
    if (!only) return std::unexpected(DocxError::malformed_xml("kept markup holds no element"));
    for (XmlNode& c : root->children)
        if (XmlElement* e = c.element()) return std::move(*e);
    return std::unexpected(DocxError::malformed_xml("kept markup holds no element"));
}

// Hands out ids counting upwards in the order drawings are written. ctx.kept_drawing_ids must be
// complete before the first call, or the counter could give away an id that a later shape still
// claims.
std::string next_drawing_id(DocxWriteContext& ctx) {
    // Ids shapes keep are theirs: the counter passes over them, so a shape
    // given an id here keeps it when read again and the ids of the other
    // drawings stay the same from one round trip to the next.
    do {
        // The counter stops at its maximum and does not wrap round to 0, which drawing_id_for
        // treats as no id.
        if (ctx.last_drawing_id == UINT32_MAX) break;
        ++ctx.last_drawing_id;
    } while (ctx.kept_drawing_ids.contains(ctx.last_drawing_id));
    return std::to_string(ctx.last_drawing_id);
}

// A kept id goes to the first drawing that asks for it; the insert both tests and claims it. A
// second shape with the same id, for instance a pasted copy, finds it taken and gets a counted
// one.
std::string drawing_id_for(DocxWriteContext& ctx, std::optional<uint32_t> kept) {
    if (kept && *kept != 0 && ctx.used_drawing_ids.insert(*kept).second) return std::to_string(*kept);
    return next_drawing_id(ctx);
}

bool kept_part_available(const DocxWriteContext& ctx, std::string_view name) {
    // A name that is no valid part name never reaches the package: the host
    // might unpack "word\..\..\x" outside its folder.
    return is_keepable_part_name(name) && ctx.kept_manifest.contains(name) && side_bytes(ctx, name);
}

// Estimates what copying these parts and everything they relate to internally would add to the
// package. Each distinct part costs 4096 plus its size, so many tiny parts are not free: parts of
// 1000 and 0 bytes cost 9192. A part without bytes still costs the flat amount.
uint64_t kept_closure_cost(const DocxWriteContext& ctx, const std::vector<std::string>& names) {
    std::vector<std::string> work(names.rbegin(), names.rend());
    std::set<std::string, std::less<>> seen;
    uint64_t total = 0;
    // Saturates at the maximum, because a sum that wrapped round would look cheap and pass the
    // budget test.
    auto add = [&](uint64_t n) { total = total > UINT64_MAX - n ? UINT64_MAX : total + n; };
    while (!work.empty()) {
        std::string name = std::move(work.back());
        work.pop_back();
        // The seen set ends cycles between parts and counts a shared part once. Its limit of 4096
        // names bounds the walk itself.
        if (seen.contains(name) || seen.size() >= 4096) continue;
        seen.insert(name);
        const auto* bytes = side_bytes(ctx, name);
        add(4096 + (bytes && *bytes ? (*bytes)->size() : 0));
        if (const auto it = ctx.kept_manifest.find(name); it != ctx.kept_manifest.end())
            for (const auto& r : it->second.relationships)
                if (!r.external) work.push_back(r.target);
    }
    return total;
}

// Claims a free name close to the wanted one. Names are compared in lower case because part names
// in a package that differ only by case are the same name, but the result keeps its own case.
std::string allocate_part_name(DocxWriteContext& ctx, std::string_view wanted) {
    std::string base(wanted);
    // A kept part must not take a name the writer needs for its own parts, so it moves to a
    // neutral one, which is then numbered like any other when taken.
    if (is_writer_reserved_part_name(ascii_lower_text(base))) base = "word/embeddings/part.xml";
    if (ctx.used_part_names.insert(ascii_lower_text(base)).second) return base;
    const size_t slash = base.rfind('/');
    const size_t segment = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = base.rfind('.');
    // The dot must come after the first character of the last segment to start an extension. In
    // "word.d/item" the dot belongs to the folder, and the next name is "word.d/item_2".
    const bool has_ext = dot != std::string::npos && dot > segment;
    const std::string stem = has_ext ? base.substr(0, dot) : base;
    const std::string ext = has_ext ? base.substr(dot) : std::string();
    // The counter belongs to the base name and lasts between calls, so many copies of one part do
    // not try every number again. It starts at 1 and is raised before use: when
    // "word/charts/chart1.xml" is taken, the next is "word/charts/chart1_2.xml".
    uint32_t& counter = ctx.part_name_counters.try_emplace(base, 1).first->second;
    for (;;) {
        if (counter == UINT32_MAX) return base + "_" + std::to_string(counter);  // never reached in practice
        ++counter;
        std::string candidate = stem + "_" + std::to_string(counter) + ext;
        const std::string lower = ascii_lower_text(candidate);
        if (is_writer_reserved_part_name(lower)) continue;
        if (ctx.used_part_names.insert(lower).second) return candidate;
    }
}

std::string allocate_numbered_part_name(DocxWriteContext& ctx, std::string_view prefix, std::string_view suffix) {
    return allocate_numbered_part_names(ctx, {prefix}, suffix).front();
}

// Finds one number that is free for all the prefixes, so parts that belong together share it. With
// "data" and "layout" as prefixes and only "data1.xml" taken, both get 2, although "layout1.xml"
// was free.
std::vector<std::string> allocate_numbered_part_names(DocxWriteContext& ctx, const std::vector<std::string_view>& prefixes,
                                                      std::string_view suffix) {
    for (uint32_t n = 1;; n = n == UINT32_MAX ? n : n + 1) {
        std::vector<std::string> names;
        bool free = true;
        for (const auto p : prefixes) {
            names.push_back(fmt::format("{}{}{}", p, n, suffix));
            const std::string lower = ascii_lower_text(names.back());
            if (is_writer_reserved_part_name(lower) || ctx.used_part_names.contains(lower)) free = false;
        }
        if (free || n == UINT32_MAX) {
            // Names are claimed only once the whole set fits; claiming them while testing would
            // use up names of a number that is then rejected.
            for (const auto& name : names) ctx.used_part_names.insert(ascii_lower_text(name));
            return names;
        }
    }
}

// Queues a copy of a kept part and of every kept part reachable through its internal
// relationships, and returns the name given to the first. `rename` serves as the visited set and
// as the answer for repeated calls, so with the same map a part is copied once. Nothing is
// returned when the first part is absent, badly named or not well-formed; further down, only the
// relationship to such a part is dropped.
std::optional<std::string> copy_kept_part(DocxWriteContext& ctx, std::string_view name, IdMap& rename,
                                          std::vector<size_t>& added) {
    if (const auto it = rename.find(name); it != rename.end()) return it->second;
    if (!kept_part_available(ctx, name)) {
        if (ctx.kept_manifest.contains(name) && side_bytes(ctx, name) && !is_keepable_part_name(name))
            ctx.left_out("kept part", fmt::format("\"{}\" is not a valid part name", name));
        return std::nullopt;
    }
    if (!kept_part_sound(ctx, name)) return std::nullopt;
    const std::string written = allocate_part_name(ctx, name);
    // The name is entered before the part is processed, so a part that relates back to this one
    // finds its new name and the walk does not start over.
    rename.emplace(std::string(name), written);
    std::vector<std::string> work = {std::string(name)};
    while (!work.empty()) {
        const std::string source = std::move(work.back());
        work.pop_back();
        const auto entry = ctx.kept_manifest.find(source);
        const auto* bytes = side_bytes(ctx, source);
        const auto w = rename.find(source);
        if (entry == ctx.kept_manifest.end() || !bytes || w == rename.end()) continue;
        const std::string target_name = w->second;
        RelationshipSet rels;
        for (const auto& r : entry->second.relationships) {
            if (r.external) {
                // Relationship ids stay as they were, for external and internal targets alike. The
                // part's bytes are copied unchanged and refer to these ids; only the targets may
                // change.
                rels.add_with_id(r.id, r.rel_type, r.target, true);
                continue;
            }
            std::string to;
            if (const auto t = rename.find(r.target); t != rename.end()) {
                to = t->second;
            } else if (!kept_part_available(ctx, r.target)) {
                if (!is_keepable_part_name(r.target))
                    ctx.left_out("kept relationship", fmt::format("\"{}\" is not a valid part name", r.target));
                continue;
            } else if (!kept_part_sound(ctx, r.target)) {
                continue;
            } else {
                to = allocate_part_name(ctx, r.target);
                rename.emplace(r.target, to);
                work.push_back(r.target);
            }
            // The target is worked out from the new names at both ends, since either part may have
            // been renamed.
            rels.add_with_id(r.id, r.rel_type, relative_part_target(target_name, to), false);
        }
        ctx.kept_parts_written.insert(source);
        std::string type = entry->second.content_type.empty() ? "application/octet-stream" : entry->second.content_type;
        // Indexes are recorded and not pointers, because pending_parts grows during this loop and
        // would move its elements.
        added.push_back(ctx.pending_parts.size());
        const auto& data = *bytes;
        ctx.pending_parts.push_back(PendingPart{target_name,
                                                data ? std::string(data->begin(), data->end()) : std::string(),
                                                std::move(type), std::move(rels)});
    }
    return written;
}

// Each attribute is looked up once by its old value, so a map that swaps rId1 and rId2 works
// without one change undoing the other. Ids not in the map stay.
void remap_relationship_ids(XmlElement& e, const IdMap& ids, size_t depth) {
    if (depth > kXmlMaxWalkDepth) return;
    for (auto& a : e.attributes) {
        if (!is_relationship_attribute(a.name)) continue;
        if (const auto it = ids.find(a.value); it != ids.end()) a.value = it->second;
    }
    for (auto& n : e.children)
        if (XmlElement* c = n.element()) remap_relationship_ids(*c, ids, depth + 1);
}

// The fallback for bytes the XML reader cannot read as a document. It looks for the literal text
// `relId="` and leaves everything else byte for byte as it was, including values that are unknown
// or not valid UTF-8. In UTF-16 the letters of the key are not adjacent bytes, so such text passes
// unchanged.
std::string remap_rel_ids_in_text(std::string_view bytes, const IdMap& ids) {
    constexpr std::string_view kKey = "relId=\"";
    std::string out;
    out.reserve(bytes.size());
    size_t at = 0;
    for (;;) {
        const size_t k = bytes.find(kKey, at);
        if (k == std::string_view::npos) break;
        const size_t start = k + kKey.size();
        size_t end = bytes.find('"', start);
        if (end == std::string_view::npos) end = bytes.size();
        out.append(bytes.substr(at, start - at));
        const std::string_view value = bytes.substr(start, end - start);
        const auto it = drel::base::is_valid_utf8(value) ? ids.find(value) : ids.end();
        out.append(it != ids.end() ? std::string_view(it->second) : value);
        // The closing quote is not consumed here; it is copied with the next stretch of text or
        // with the tail.
        at = end;
    }
    out.append(bytes.substr(at));
    return out;
}

// Lists the `relId` attributes in document order, each with its decoded value and the place and
// length of its raw text. The two lengths can differ: `a&amp;b` takes 7 bytes but decodes to 3.
// Any reading error gives nothing, so a caller never works from a partial list.
std::optional<std::vector<RelIdAttribute>> rel_id_attributes(std::string_view bytes) {
    drel::platform::XmlReaderOptions options;
    options.references_as_events = false;
    drel::platform::XmlReader reader(bytes, options);
    std::vector<RelIdAttribute> out;
    for (;;) {
        auto ev = reader.next();
        if (!ev) return std::nullopt;
        if (ev->kind == drel::platform::XmlEventKind::Eof) break;
        if (!ev->is_start_or_empty()) continue;
        for (const auto& a : ev->attributes()) {
            if (!a) return std::nullopt;
            if (a->name != "relId") continue;
            auto value = a->value();
            if (!value) return std::nullopt;
            out.push_back({a->value_offset, a->raw_value.size(), std::move(*value)});
        }
    }
    // Reaching the end with elements still open means the text was cut short, which counts as
    // unreadable.
    if (reader.depth() != 0) return std::nullopt;
    return out;
}

// Replaces only the attribute values and copies all bytes between them from the original, so
// offsets stay valid whatever the length of the new ids. With rId7 mapped to rId12, `relId="rId7"`
// becomes `relId="rId12"`. An unknown id stays, or becomes empty with clear_unknown; that flag has
// no effect when the text fallback is used.
std::string remap_rel_id_attributes(std::string_view bytes, const IdMap& ids, bool clear_unknown) {
    const auto found = rel_id_attributes(bytes);
    if (!found) return remap_rel_ids_in_text(bytes, ids);
    std::string out;
    out.reserve(bytes.size());
    size_t at = 0;
    for (const RelIdAttribute& a : *found) {
        const auto it = ids.find(a.value);
        if (it == ids.end() && !(clear_unknown && !a.value.empty())) continue;
        out.append(bytes.substr(at, a.offset - at));
        // When the id is unknown nothing is appended, which leaves the empty value that
        // clear_unknown asks for.
        if (it != ids.end()) append_escaped_xml(out, it->second);
        at = a.offset + a.size;
    }
    out.append(bytes.substr(at));
    return out;
}

std::string format_vml_points(float pt) {
    const double v = clamp0(pt, -14400, 14400);
    // Two decimals are always printed, so cutting zeros stops at the point and cannot eat into
    // whole numbers: "100.00" gives "100" and "12.50" gives "12.5".
    std::string s = fmt::format("{:.2f}", v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A small negative such as -0.001 prints as "-0.00" and would end up as "-0".
    if (s == "-0") s = "0";
    return s;
}

// Drops the declarations the frame decides and appends them anew, keeping the rest in order. For a
// 20 by 30 pt frame at 1, 2, the style "position:absolute;margin-left:5pt;width:10pt;z-index:1"
// becomes "position:absolute;z-index:1;margin-left:1pt;margin-top:2pt;width:20pt;height:30pt".
std::string rewrite_vml_style(std::string_view style, float w, float h, const doc::Float& f) {
    auto trim = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
        return s;
    };
    std::vector<std::string_view> decls;
    for (size_t at = 0; at <= style.size();) {
        size_t semi = style.find(';', at);
        if (semi == std::string_view::npos) semi = style.size();
        decls.push_back(style.substr(at, semi - at));
        at = semi + 1;
    }
    auto name_of = [&](std::string_view d) { return ascii_lower_text(trim(d.substr(0, d.find(':')))); };
    // Position is looked for in a pass of its own, because it may stand after the margins whose
    // fate it decides. Without absolute position the margins and offsets stay as kept.
    bool absolute = false;
    for (const auto d : decls) {
        const size_t colon = d.find(':');
        if (colon == std::string_view::npos) continue;
        if (name_of(d) == "position" && ascii_lower_text(trim(d.substr(colon + 1))) == "absolute") absolute = true;
    }
    std::vector<std::string> out;
    for (const auto d : decls) {
        const std::string_view t = trim(d);
        if (t.empty()) continue;
        const std::string n = name_of(t);
        if (n == "flip" || n == "width" || n == "height" || n == "rotation") continue;
        if (absolute && (n == "top" || n == "left" || n == "margin-top" || n == "margin-left")) continue;
        out.emplace_back(t);
    }
    if (absolute) {
        out.push_back("margin-left:" + format_vml_points(f.x) + "pt");
        out.push_back("margin-top:" + format_vml_points(f.y) + "pt");
    }
    out.push_back("width:" + format_vml_points(std::max(w, 0.0f)) + "pt");
    out.push_back("height:" + format_vml_points(std::max(h, 0.0f)) + "pt");
    const double rot = reduce_degrees(f.rot);
    if (rot != 0) out.push_back("rotation:" + format_vml_points(static_cast<float>(rot)) + "");
    if (f.flip_h || f.flip_v)
        out.push_back(std::string("flip:") + (f.flip_h && f.flip_v ? "x y" : f.flip_h ? "x" : "y"));
    std::string joined;
    for (size_t i = 0; i < out.size(); ++i) {
        if (i) joined.push_back(';');
        joined += out[i];
    }
    return joined;
}

namespace {

// Whether a copy of diagram data, written before or now, names through its
// `relId` values the relationships of this story part that the object's own
// ids give: each value is empty, the id the object's relationship has here,
// or an id this part has for the same target (added here when the part does
// not use it yet).
bool story_ids_hold(DocxWriteContext& ctx, std::string_view source, const PendingPart& written, const IdMap& ids,
                    RelationshipSet& rels) {
    // `before` comes from the kept bytes and `after` from the copy. Remapping changes values but
    // never adds or removes an attribute, so the two lists pair up by index.
    const auto* bytes = side_bytes(ctx, source);
    if (!bytes || !*bytes) return true;
    const std::string_view text(reinterpret_cast<const char*>((*bytes)->data()), (*bytes)->size());
    const auto before = rel_id_attributes(text);
    const auto after = rel_id_attributes(written.bytes);
    if (!before || !after) return true;  // not UTF-8 XML: copied as it was
    if (before->size() != after->size()) return false;
    auto entry = [&](std::string_view id) -> const RelationshipSet::Entry* {
        for (const auto& e : rels.entries())
            if (e.id == id) return &e;
        return nullptr;
    };
    for (size_t i = 0; i < before->size(); ++i) {
        const std::string& now = (*after)[i].value;
        if (now.empty()) continue;
        const auto it = ids.find((*before)[i].value);
        if (it == ids.end()) return false;
        if (now == it->second) continue;
        const RelationshipSet::Entry* want = entry(it->second);
        if (!want) return false;
        // Suppose the copy says rId5, given by another story part, while the object's relationship
        // here is rId9. If rId5 is free here, it is added with rId9's target; if it already leads
        // to the same target, it serves as it is; if it leads elsewhere, the copy cannot be used.
        if (const RelationshipSet::Entry* have = entry(now)) {
            if (have->type != want->type || have->target != want->target || have->external != want->external) return false;
            continue;
        }
        // Copied by value, because `want` points into the set that the next call changes.
        const RelationshipSet::Entry copy = *want;
        if (!rels.add_with_id(now, copy.type, copy.target, copy.external)) return false;
    }
    return true;
}

// The description the reader gives the object a branch of alternate
// content holds: that of its first drawing frame (its description, else
// its title), else that of the frame's picture; of a VML shape its `alt`.
std::optional<std::string> kept_branch_description(const XmlElement& e, size_t depth) {
    // No frame found gives nothing, while a frame without a description gives an empty string. The
    // caller relies on this: only the second can equal an object's empty description.
    if (depth > kXmlMaxWalkDepth) return std::nullopt;
    if (e.name == "v:shape") return std::string(xml_attr(e, "alt").value_or(""));
    if (e.name == "wp:inline" || e.name == "wp:anchor") {
        std::string descr = read_alt_text(xml_find_child(e, "wp:docPr")).first;
        if (descr.empty())
            if (const XmlElement* pic = xml_find_descendant(e, "pic:pic"))
                if (const XmlElement* nv = xml_find_child(*pic, "pic:nvPicPr"))
                    descr = read_alt_text(xml_find_child(*nv, "pic:cNvPr")).first;
        return descr;
    }
    for (const auto& n : e.children)
        if (const XmlElement* c = n.element())
            if (auto d = kept_branch_description(*c, depth + 1)) return d;
    return std::nullopt;
}

// Inside alternate content (`shared` set) the two forms of the one object
// carry one drawing id, taken by the first frame. Without a description
// (`descr` none) the kept ones stay.
void fit_kept_markup(DocxWriteContext& ctx, XmlElement& e, float w, float h, const doc::Float& f,
                     std::optional<std::string_view> descr, size_t depth, std::optional<std::string>* shared) {
    if (depth > kXmlMaxWalkDepth) return;
    const std::string_view name = e.name.view();
    // Only the outermost alternate content opens a shared id. One nested inside it is walked like
    // any other element and uses the id of the outer one.
    if (name == "mc:AlternateContent" && !shared) {
        // The object's description was read from the fallback: while it is
        // unchanged, each branch keeps its own (a choice may describe
        // itself otherwise than its fallback picture does).
        if (descr)
            if (const XmlElement* fallback = xml_find_child(e, "mc:Fallback"))
                if (kept_branch_description(*fallback, 0) == std::optional<std::string>(std::string(*descr)))
                    descr.reset();
        std::optional<std::string> id;
        for (auto& n : e.children)
            if (XmlElement* c = n.element()) fit_kept_markup(ctx, *c, w, h, f, descr, depth + 1, &id);
        return;
    }
    if (name == "a:xfrm") {
        // The old rotation and flips go first, so the new ones do not stand beside them as
        // duplicate attributes. The offset inside stays; only the size follows the frame.
        strip_xfrm_attrs(e.attributes);
        for (auto& a : transform_attributes({static_cast<float>(reduce_degrees(f.rot)), f.flip_h, f.flip_v}))
            e.attributes.push_back(std::move(a));
        for (auto& n : e.children)
            if (XmlElement* c = n.element(); c && c->name == "a:ext") set_extent_attributes(*c, w, h);
        return;
    }
    if (name == "v:shape") {
        for (auto& a : e.attributes)
            if (a.name == "style") {
                a.value = rewrite_vml_style(a.value, w, h, f);
                break;
            }
        if (descr) set_attribute(e, "alt", *descr);
    } else if (name == "wp:docPr") {
        // The first frame to get here draws the id and stores it for the frames after it. Outside
        // alternate content each frame draws its own.
        if (shared && !*shared) *shared = next_drawing_id(ctx);
        const std::string id = shared ? **shared : next_drawing_id(ctx);
        for (auto& a : e.attributes)
            if (a.name == "id") {
                a.value = id;
                break;
            }
        if (descr) set_attribute(e, "descr", *descr);
    } else if (name == "wp:extent") {
        set_extent_attributes(e, w, h);
    } else if (name == "wp:inline" || name == "wp:anchor") {
        const double rot = reduce_degrees(f.rot);
        // A rotated frame needs margins even when the kept markup had none. The element is
        // inserted empty, directly after `wp:extent` as the schema orders it, and the walk over
        // the children below then fills it in. That is why it must be added before that walk.
        if (rot > 0 && rot < 360 && !xml_find_child(e, "wp:effectExtent")) {
            for (size_t i = 0; i < e.children.size(); ++i) {
                const XmlElement* c = e.children[i].element();
                if (!c || c->name != "wp:extent") continue;
                XmlElement extent;
                extent.name = "wp:effectExtent";
                e.children.insert(e.children.begin() + i + 1, XmlNode(std::move(extent)));
                break;
            }
        }
    } else if (name == "wp:effectExtent") {
        // The four sides are replaced as a set, whether or not they were all present; other
        // attributes are carried over.
        XmlAttributeList kept;
        for (auto& a : e.attributes)
            if (a.name != "l" && a.name != "t" && a.name != "r" && a.name != "b") kept.push_back(std::move(a));
        const auto sides = rotated_effect_extent(w, h, f);
        kept.push_back({"l", sides[0]});
        kept.push_back({"t", sides[1]});
        kept.push_back({"r", sides[2]});
        kept.push_back({"b", sides[3]});
        e.attributes = std::move(kept);
    }
    for (auto& n : e.children)
        if (XmlElement* c = n.element()) fit_kept_markup(ctx, *c, w, h, f, descr, depth + 1, shared);
}

}  // namespace

void apply_frame_to_kept_markup(DocxWriteContext& ctx, XmlElement& e, float w, float h, const doc::Float& f,
                                std::string_view descr, size_t depth) {
    fit_kept_markup(ctx, e, w, h, f, descr, depth, nullptr);
}

// Adds the story part's relationship for one reference and returns its id. `written` is set only
// when the target is a copied kept part, so it stays empty for external targets and media.
std::optional<std::string> relate_kept_reference(DocxWriteContext& ctx, const doc::EmbeddedRef& r, RelationshipSet& rels,
                                                 IdMap& rename, std::vector<size_t>& added, std::string* written) {
    if (r.external) return rels.add(r.kind, r.target, true);
    if (const auto media = ctx.media_names.find(r.target);
        media != ctx.media_names.end() && ctx.document->media.contains(r.target)) {
        // A picture the media store holds is stored once, as media.
        ctx.used_media.insert(r.target);
        return rels.add(r.kind, "media/" + media->second, false);
    }
    const auto copy = copy_kept_part(ctx, r.target, rename, added);
    if (!copy) return std::nullopt;
    if (written) *written = *copy;
    return rels.add(r.kind, relative_part_target(kStoryPartName, *copy), false);
}

// Returns the object's markup ready to be placed, or nothing when it cannot be written whole.
// `rels` must belong to the story part that will hold the markup, since the ids put into it are
// only valid there.
std::optional<XmlElement> write_embedded_object(DocxWriteContext& ctx, const doc::Embedded& object, RelationshipSet& rels,
                                                const EmbeddedFrame* frame, std::string_view what) {
    // The budget is shared by all objects in the context and is charged before parsing, so markup
    // that fails to parse is paid for as well.
    if (ctx.embedded_markup_budget < object.xml.size()) {
        ctx.left_out(what, "too much embedded-object markup; the rest is left out");
        return std::nullopt;
    }
    ctx.embedded_markup_budget -= object.xml.size();
    auto parsed = parse_kept_markup(object.xml);
    if (!parsed) return std::nullopt;
    XmlElement root = std::move(*parsed);
    std::vector<std::string> referenced;
    if (!collect_markup_rel_ids(root, referenced)) {
        ctx.left_out(what, "its markup refers to too many parts");
        return std::nullopt;
    }
    // Every id in the markup must lead to something that can be written. Testing this before any
    // copy is made means an object with a missing part queues no parts.
    for (const auto& id : referenced) {
        const bool found = std::any_of(object.refs.begin(), object.refs.end(), [&](const doc::EmbeddedRef& r) {
            return r.id == id && (r.external || (kept_part_available(ctx, r.target) && kept_part_sound(ctx, r.target)) ||
                                  (ctx.media_names.contains(r.target) && ctx.document->media.contains(r.target)));
        });
        if (!found) {
            ctx.left_out(what, "an embedded object's parts are missing; it is left out");
            return std::nullopt;
        }
    }
    std::vector<std::string> internal;
    for (const auto& r : object.refs)
        if (!r.external) internal.push_back(r.target);
    IdMap own;
    IdMap* rename = &ctx.copied_parts;
    // The first use of a part shares the context's map. When a later object names a part already
    // copied, it gets copies of its own through a fresh map as long as the budget covers them;
    // after that it shares the earlier copies.
    if (std::any_of(internal.begin(), internal.end(), [&](const std::string& t) { return ctx.copied_parts.contains(t); })) {
        const uint64_t cost = kept_closure_cost(ctx, internal);
        if (ctx.embedded_copy_budget >= cost) {
            ctx.embedded_copy_budget -= cost;
            rename = &own;
        }
    }
    IdMap ids;
    std::vector<size_t> added;
    std::vector<std::pair<std::string, std::string>> written_parts;  // kept part, its copy
    for (const auto& r : object.refs) {
        std::string written;
        const auto id = relate_kept_reference(ctx, r, rels, *rename, added, &written);
        // A reference that cannot be written is passed over here, because the markup may not use
        // it. The loop below rejects the object if it does.
        if (!id) continue;
        if (!written.empty()) written_parts.emplace_back(r.target, std::move(written));
        ids[r.id] = *id;
    }
    for (const auto& id : referenced)
        if (!ids.contains(id)) {
            ctx.left_out(what, "an embedded object lost a part; it is left out");
            return std::nullopt;
        }
    // Diagram data names its drawing part by an id of the story part that
    // refers to it, not of its own relationships: a copy made now takes the
    // ids this part gave (an id the object does not carry is cleared rather
    // than left to name whatever this part has under it); a copy written
    // before, for another object or part, must find its ids here too.
    for (const size_t i : added) {
        PendingPart& p = ctx.pending_parts[i];
        if (p.content_type == kDiagramDataContentType) p.bytes = remap_rel_id_attributes(p.bytes, ids, true);
    }
    for (const auto& [source, name] : written_parts) {
        const auto entry = ctx.kept_manifest.find(source);
        if (entry == ctx.kept_manifest.end() || entry->second.content_type != kDiagramDataContentType) continue;
        // A copy made for an earlier object is not in `added`, so it is looked up by its written
        // name.
        const auto part = std::find_if(ctx.pending_parts.begin(), ctx.pending_parts.end(),
                                       [&](const PendingPart& p) { return p.name == name; });
        if (part == ctx.pending_parts.end() || part->content_type != kDiagramDataContentType) continue;
        if (!story_ids_hold(ctx, source, *part, ids, rels)) {
            ctx.left_out(what, "its diagram data is shared with a part whose relationships differ; it is left out");
            return std::nullopt;
        }
    }
    // The markup is changed last, when the id map is complete and nothing can reject the object
    // any more.
    remap_relationship_ids(root, ids);
    if (frame && frame->placement) apply_frame_to_kept_markup(ctx, root, frame->w, frame->h, *frame->placement, frame->descr);
    return root;
}

}  // namespace tressel::docx
