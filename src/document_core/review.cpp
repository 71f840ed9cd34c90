/*
 * Reads the tracked changes of an HWPX package, rewrites XML as if they were accepted, and keeps
 * the original package with the document. read_review_changes joins the header's change list with
 * the marks scan_part finds, and the resulting ReviewState says whether the changes can be
 * resolved. attach_review_entries stores the package, a JSON report and a fingerprint as extra
 * entries, and kept_review_package later compares that fingerprint with the document before
 * handing the package back. HwpxReview carries the state between the steps, so read_changes must
 * come before attach_entries.
 */
#include "document_core/review.h"

#include <set>

#include <fmt/format.h>

#include "base/json_text.h"
#include "base/siphash.h"
#include "base/utf.h"
#include "model/walk.h"
#include "parser/hwpx/package.h"
#include "platform/xml_reader.h"
#include "serializer/hwpx/package.h"

namespace drel::core {
namespace {

using platform::XmlEvent;
using platform::XmlEventKind;
using platform::XmlReader;

// The fingerprint's key (fixed; any change makes stored baselines differ).
constexpr uint64_t kFingerprintK0 = 0x6472656c72657669ull;  // "drelrevi"
constexpr uint64_t kFingerprintK1 = 0x6577626173656c6eull;  // "ewbaseln"

// A malformed attribute is passed over, and a value that cannot be decoded gives nothing, so
// callers see it as absent.
std::optional<std::string> attribute_value(const XmlEvent& ev, std::string_view name) {
    for (const auto& a : ev.attributes()) {
        if (!a || a->name != name) continue;
        auto v = a->value();
        if (!v) return std::nullopt;
        return std::move(*v);
    }
    return std::nullopt;
}

bool has_track_change_attribute(const XmlEvent& ev) {
    for (const auto& a : ev.attributes())
        if (a && (a->name == "paraTcId" || a->name == "charTcId" || a->name == "TcId")) return true;
    return false;
}

std::string hwpx_error_text(const model::HwpxError& e) { return model::to_string(e); }

// A begin mark waiting for its end mark. id pairs the two marks, while tc_id names the entry in
// the header's change list.
struct OpenChange {
    std::string id;
    std::string tc_id;
    bool insertion = false;
};

// With duplicate ids the first entry is found; read_review_changes marks such a list as
// unresolvable. The pointer leads into the vector, so it holds only as long as no entry is added.
TrackChange* find_change(std::vector<TrackChange>& changes, std::string_view id) {
    for (auto& c : changes)
        if (c.id == id) return &c;
    return nullptr;
}

// The same text can count twice: inside an insertion marked 5, in a run whose charTcId is 3, it is
// added to both entries. Ids missing from the list are ignored here, as scan_part has already
// noted them.
void append_change_text(std::vector<TrackChange>& changes, const std::optional<OpenChange>& open,
                        const std::optional<std::string>& char_tc, bool in_t, std::string_view text) {
    if (open)
        if (auto* c = find_change(changes, open->tc_id)) c->text += text;
    if (in_t && char_tc)
        if (auto* c = find_change(changes, *char_tc)) c->text += text;
}

// One section or master-page part. Returns (marked, part_ok).
std::expected<std::pair<bool, bool>, std::string> scan_part(std::string_view xml, std::vector<TrackChange>& changes,
                                                            std::set<std::string>& referenced) {
    XmlReader reader(xml);
    std::optional<OpenChange> open;
    std::optional<std::string> char_tc;
    // marked tells that some tracking mark was seen, part_ok that all of them had a form this code
    // can resolve. An unexpected form lowers part_ok and the scan goes on, so the texts are still
    // gathered; only XML that cannot be read ends it with an error.
    bool in_t = false, marked = false, part_ok = true;
    auto flag = [&] {
        marked = true;
        part_ok = false;
    };
    // The kind has to agree as well as the id, so an insertBegin that names a Delete entry finds
    // no match.
    auto has_change = [&](std::string_view id, std::string_view kind) {
        for (const auto& c : changes)
            if (c.id == id && c.kind == kind) return true;
        return false;
    };
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(ev.error().to_string());
        const std::string_view l = ev->local_name();
        switch (ev->kind) {
            case XmlEventKind::Eof:
                // A change has to end in the part where it began.
                if (open) part_ok = false;
                return std::pair{marked, part_ok};
            case XmlEventKind::Start:
                if (l == "t") {
                    in_t = true;
                } else if (l == "run") {
                    char_tc = attribute_value(*ev, "charTcId");
                    if (char_tc) {
                        referenced.insert(*char_tc);
                        marked = true;
                        bool ok = false;
                        // A format change is resolvable if its entry still has a char_shape_id,
                        // which read_track_change_lists removes when the header has no such
                        // charPr, and if the run names its own charPrIDRef.
                        for (const auto& c : changes)
                            if (c.id == *char_tc && c.kind == "CharShape" && c.char_shape_id) ok = true;
                        if (!ok || !attribute_value(*ev, "charPrIDRef")) part_ok = false;
                    }
                    // Tracking a run by either of these ids is not handled, so it makes the part
                    // unresolvable.
                    if (attribute_value(*ev, "paraTcId") || attribute_value(*ev, "TcId")) flag();
                } else if (open) {
                    // Any element other than t or run that starts inside an open change, a table
                    // for instance, is beyond what the rewrite can resolve.
                    flag();
                } else if (l == "insertBegin" || l == "deleteBegin" || l == "insertEnd" || l == "deleteEnd" ||
                           has_track_change_attribute(*ev)) {
                    // The marks are expected as empty elements; one written with separate start
                    // and end tags is flagged.
                    flag();
                }
                break;
            case XmlEventKind::End:
                if (l == "t") {
                    in_t = false;
                    // A change must close inside the t that holds its begin mark, so one still
                    // open here cannot be resolved.
                    if (open) part_ok = false;
                } else if (l == "run") {
                    char_tc.reset();
                }
                break;
            case XmlEventKind::Empty:
                if (l == "insertBegin" || l == "deleteBegin") {
                    const bool ins = l == "insertBegin";
                    std::string tc = attribute_value(*ev, "TcId").value_or("");
                    referenced.insert(tc);
                    // The begin mark must stand inside t, with no other change open, and name an
                    // entry of its kind. If it fails, the change is opened all the same, so that
                    // the end mark and the text between them are still taken into account.
                    const bool matched = !open && in_t && has_change(tc, ins ? "Insert" : "Delete");
                    part_ok = part_ok && matched;
                    open = OpenChange{attribute_value(*ev, "Id").value_or(""), tc, ins};
                    marked = true;
                } else if (l == "insertEnd" || l == "deleteEnd") {
                    const bool ins = l == "insertEnd";
                    std::string id = attribute_value(*ev, "Id").value_or("");
                    std::string tc = attribute_value(*ev, "TcId").value_or("");
                    auto paraend = attribute_value(*ev, "paraend");
                    // The end mark must repeat the Id, the TcId and the kind of the open one. A
                    // paraend other than 0 makes the change unresolvable.
                    const bool ok = open && open->id == id && open->tc_id == tc && open->insertion == ins &&
                                    (!paraend || *paraend == "0");
                    if (!ok) part_ok = false;
                    // Closed even when the pair did not agree, so one bad pair does not flag the
                    // elements that follow it.
                    open.reset();
                    marked = true;
                } else if (open) {
                    flag();
                } else if (l.starts_with("track")) {
                    flag();
                } else if (has_track_change_attribute(*ev)) {
                    flag();
                }
                break;
            case XmlEventKind::Text: {
                // Text that is not valid UTF-8 adds nothing to the change and does not stop the
                // scan.
                std::string_view t = base::is_valid_utf8(ev->content) ? ev->content : std::string_view{};
                append_change_text(changes, open, char_tc, in_t, t);
                break;
            }
            case XmlEventKind::Ref: {
                std::string out;
                // References arrive as events of their own, apart from the text around them, so
                // they are decoded here to keep the change's text whole. One that cannot be
                // decoded ends the scan with an error.
                if (!platform::xml_append_reference(ev->name, out)) {
                    auto un = platform::xml_unescape(ev->raw);
                    return std::unexpected(un ? fmt::format("unknown entity &{};", ev->name) : un.error().to_string());
                }
                append_change_text(changes, open, char_tc, in_t, out);
                break;
            }
            case XmlEventKind::CData:
                // CDATA is not added to the change's text, so a change that contains it counts as
                // unresolvable.
                if (open) part_ok = false;
                break;
            default: break;
        }
    }
}

// The start or empty tag without its charTcId attributes; every other byte
// of the tag is kept.
std::expected<void, std::string> write_element(std::string& out, const XmlEvent& ev) {
    std::vector<std::pair<size_t, size_t>> cuts;  // relative to ev.begin
    for (const auto& a : ev.attributes()) {
        if (!a) return std::unexpected(a.error().to_string());
        if (a->name != "charTcId") continue;
        // The value itself is dropped, but one that cannot be decoded is still reported as an
        // error.
        if (auto v = a->value(); !v) return std::unexpected(v.error().to_string());
        // Offsets count from the start of the input, and subtracting ev.begin turns them into
        // positions in ev.raw. In <run id="1" charTcId="3"> the name is at 12, the space before it
        // moves from to 11, and to is 24, just past the closing quote, which leaves <run id="1">.
        size_t from = a->name_offset - ev.begin;
        // Take the white space before the attribute with it.
        while (from > 0 && (ev.raw[from - 1] == ' ' || ev.raw[from - 1] == '\t' || ev.raw[from - 1] == '\n' ||
                            ev.raw[from - 1] == '\r'))
            --from;
        size_t to = a->value_offset + a->raw_value.size() + 1 - ev.begin;
        cuts.emplace_back(from, std::min(to, ev.raw.size()));
    }
    size_t pos = 0;
    for (auto [from, to] : cuts) {
        // Keeps a cut from reaching back into bytes that were already dealt with.
        if (from < pos) from = pos;
        out.append(ev.raw.substr(pos, from - pos));
        pos = to;
    }
    out.append(ev.raw.substr(pos));
    return {};
}

bool starts_with_prefix(std::string_view name) { return name.starts_with(kReviewEntryPrefix); }

}  // namespace

bool is_review_entry_name(std::string_view name) { return starts_with_prefix(name); }

std::expected<TrackChangeLists, std::string> read_track_change_lists(std::string_view header_xml) {
    TrackChangeLists out;
    std::set<std::string> char_pr_ids;
    XmlReader reader(header_xml);
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(ev.error().to_string());
        if (ev->kind == XmlEventKind::Eof) break;
        if (!ev->is_start_or_empty()) continue;
        const std::string_view l = ev->local_name();
        if (l == "trackChange") {
            TrackChange c;
            c.id = attribute_value(*ev, "id").value_or("");
            c.kind = attribute_value(*ev, "type").value_or("");
            c.date = attribute_value(*ev, "date").value_or("");
            c.author_id = attribute_value(*ev, "authorID").value_or("");
            // Stays optional, unlike the fields above, because scan_part needs to tell a missing
            // shape from a present one.
            c.char_shape_id = attribute_value(*ev, "charshapeID");
            out.changes.push_back(std::move(c));
        } else if (l == "trackChangeAuthor") {
            if (auto id = attribute_value(*ev, "id")) out.authors[*id] = attribute_value(*ev, "name").value_or("");
        } else if (l == "charPr") {
            if (auto id = attribute_value(*ev, "id")) char_pr_ids.insert(*id);
        }
    }
    // Done after the loop, when all charPr ids are known, so the order of the elements in the
    // header does not matter.
    for (auto& c : out.changes)
        if (c.char_shape_id && !char_pr_ids.contains(*c.char_shape_id)) c.char_shape_id.reset();
    return out;
}

std::expected<ReviewState, std::string> read_review_changes(std::span<const uint8_t> package) {
    auto archive = hwpx::open_zip_bytes(package);
    if (!archive) return std::unexpected(hwpx_error_text(archive.error()));
    auto header = hwpx::read_zip_entry_text(*archive, "Contents/header.xml");
    if (!header) return std::unexpected(hwpx_error_text(header.error()));
    auto lists = read_track_change_lists(*header);
    if (!lists) return std::unexpected(std::move(lists.error()));
    auto& changes = lists->changes;

    // An entry in the header is enough to make the review pending, even if no part refers to it.
    bool pending = !changes.empty();
    bool resolvable = true;
    {
        // Ids must be present and unique, since marks are joined to entries by id alone and
        // find_change stops at the first match. The set holds views into changes, so it ends
        // before the texts are filled in.
        std::set<std::string_view> ids;
        for (const auto& c : changes) {
            if (c.id.empty() || (c.kind != "CharShape" && c.kind != "Insert" && c.kind != "Delete")) resolvable = false;
            if (!ids.insert(c.id).second) resolvable = false;
        }
    }
    std::set<std::string> referenced;
    // Scans the other XML entries under Contents/ in package order, so a change's text is gathered
    // in that order too.
    for (const auto& name : archive->entry_names()) {
        if (name.size() < 9 || !name.starts_with("Contents/") || !name.ends_with(".xml") ||
            name == "Contents/header.xml")
            continue;
        auto text = hwpx::read_zip_entry_text(*archive, name);
        if (!text) return std::unexpected(hwpx_error_text(text.error()));
        auto part = scan_part(*text, changes, referenced);
        if (!part) return std::unexpected(std::move(part.error()));
        pending = pending || part->first;
        resolvable = resolvable && part->second;
    }
    if (!pending) return ReviewState{};
    // Marks were found but the header lists no changes, so there is nothing to resolve them
    // against.
    if (changes.empty()) resolvable = false;
    // An entry that no mark refers to also makes the review unresolvable.
    for (const auto& c : changes)
        if (!referenced.contains(c.id)) resolvable = false;
    for (auto& c : changes) {
        // An unknown author id gives an empty name, not an error.
        auto it = lists->authors.find(c.author_id);
        c.author = it == lists->authors.end() ? std::string() : it->second;
    }
    // An unresolvable review is still pending and still lists its changes; just the two flags and
    // the reason differ.
    ReviewState st;
    st.pending = true;
    st.can_resolve = st.preview_final = resolvable;
    if (!resolvable) st.reason = std::string(kReviewUnresolvableReason);
    st.changes = std::move(changes);
    return st;
}

std::expected<std::string, std::string> rewrite_review_xml(std::string_view xml) {
    std::string out;
    out.reserve(xml.size());
    XmlReader reader(xml);
    // One flag is enough because it holds the state set by the latest mark, with no nesting. The
    // sequence a, deleteBegin, b, deleteEnd, c comes out as ac, while with insert marks it would
    // be abc.
    bool skipping = false;
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(ev.error().to_string());
        const std::string_view l = ev->local_name();
        switch (ev->kind) {
            case XmlEventKind::Eof: return out;
            case XmlEventKind::Start:
                if (auto r = write_element(out, *ev); !r) return std::unexpected(std::move(r.error()));
                break;
            case XmlEventKind::Empty:
                // The marks themselves are not copied. Tags between them are still written while
                // text is skipped, so the XML stays balanced.
                if (l == "insertBegin" || l == "deleteBegin") {
                    skipping = l == "deleteBegin";
                } else if (l == "insertEnd" || l == "deleteEnd") {
                    skipping = false;
                } else if (auto r = write_element(out, *ev); !r) {
                    return std::unexpected(std::move(r.error()));
                }
                break;
            case XmlEventKind::Text:
            case XmlEventKind::CData:
            case XmlEventKind::Ref:
                // The raw form is copied, so references stay escaped as they were.
                if (!skipping) out.append(ev->raw);
                break;
            default: out.append(ev->raw); break;
        }
        // Bytes between events (none with this reader) would be lost; the
        // reader's events cover the whole input.
    }
}

std::expected<std::string, std::string> rewrite_review_header_xml(std::string_view section_xml,
                                                                  std::string_view header_xml) {
    // The lists are not used further; reading them makes an unreadable header fail here, before
    // the section is rewritten.
    if (auto lists = read_track_change_lists(header_xml); !lists) return std::unexpected(std::move(lists.error()));
    auto out = rewrite_review_xml(section_xml);
    if (!out) return out;
    if (!base::is_valid_utf8(*out)) return std::unexpected(std::string("invalid utf-8 sequence"));
    return out;
}

// Strings go through the JSON escaper. The ids of the author and of the character shape are left
// out of the report.
std::string review_state_json(const ReviewState& st) {
    std::string out = "{\"pending\":";
    out += st.pending ? "true" : "false";
    out += ",\"canResolve\":";
    out += st.can_resolve ? "true" : "false";
    out += ",\"previewFinal\":";
    out += st.preview_final ? "true" : "false";
    out += ",\"reason\":";
    base::append_json_string(out, st.reason);
    out += ",\"changes\":[";
    for (size_t i = 0; i < st.changes.size(); ++i) {
        const auto& c = st.changes[i];
        if (i) out.push_back(',');
        out += "{\"id\":";
        base::append_json_string(out, c.id);
        out += ",\"kind\":";
        base::append_json_string(out, c.kind);
        out += ",\"author\":";
        base::append_json_string(out, c.author);
        out += ",\"date\":";
        base::append_json_string(out, c.date);
        out += ",\"text\":";
        base::append_json_string(out, c.text);
        out.push_back('}');
    }
    out += "]}";
    return out;
}

std::expected<void, std::string> attach_review_entries(model::HwpDocument& doc, std::span<const uint8_t> package,
                                                       const ReviewState& st) {
    // With nothing pending the document is left as it is, including any review entries it already
    // holds.
    if (!st.pending) return {};
    // Old review entries go first, so attaching again replaces the set instead of adding a second
    // one. The package must be in place before store_review_baseline, which does nothing without a
    // kept package.
    std::erase_if(doc.extra_entries, [](const auto& e) { return starts_with_prefix(e.name); });
    doc.extra_entries.push_back({std::string(kReviewOriginal), model::Bytes(package.begin(), package.end())});
    std::string json = review_state_json(st);
    doc.extra_entries.push_back({std::string(kReviewReport), model::Bytes(json.begin(), json.end())});
    return store_review_baseline(doc);
}

std::expected<std::array<uint8_t, 16>, std::string> review_fingerprint(const model::HwpDocument& doc) {
    // Works on a copy, because the steps below drop entries and line segments that the caller's
    // document has to keep.
    model::HwpDocument copy = doc;
    // The baseline is stored among these entries, so counting them would change the fingerprint by
    // the act of storing it.
    std::erase_if(copy.extra_entries, [](const auto& e) { return starts_with_prefix(e.name); });
    // Line segments are layout results; clearing them at each depth, master pages included, keeps
    // a mere reflow from counting as a change.
    auto clear = [](model::HwpParagraph& p) { p.line_segs.clear(); };
    for (auto& s : copy.sections) {
        s.mark_modified();
        model::for_each_paragraph_deep(s.paragraphs, clear);
        for (auto& mp : s.section_def.master_pages) model::for_each_paragraph_deep(mp.paragraphs, clear);
    }
    // The clean serialization: every value the writer writes takes part, so
    // any change a save would carry makes the fingerprint differ.
    auto written = serializer::hwpx::serialize_hwpx(copy);
    if (!written) return std::unexpected(serializer::fmt_serialize_error(written.error()));
    const std::vector<uint8_t>* bytes = &written->bytes;
    std::array<uint8_t, 16> fp{};
    const uint64_t h = base::siphash13(kFingerprintK0, kFingerprintK1, *bytes);
    const uint64_t n = bytes->size();
    // Bytes 0 to 7 hold the hash and 8 to 15 the length, lowest byte first, whatever the machine's
    // byte order. A length of 0x1234 puts 0x34 in fp[8] and 0x12 in fp[9].
    for (int i = 0; i < 8; ++i) {
        fp[i] = static_cast<uint8_t>(h >> (8 * i));
        fp[8 + i] = static_cast<uint8_t>(n >> (8 * i));
    }
    return fp;
}

std::expected<void, std::string> store_review_baseline(model::HwpDocument& doc) {
    if (!doc.find_extra_entry(kReviewOriginal) && !doc.find_extra_entry(kReviewResolved)) return {};
    // Computed before the old baseline is removed, so a serialization error leaves that one in
    // place.
    auto fp = review_fingerprint(doc);
    if (!fp) return std::unexpected(std::move(fp.error()));
    std::erase_if(doc.extra_entries, [](const auto& e) { return e.name == kReviewBaseline; });
    doc.extra_entries.push_back({std::string(kReviewBaseline), model::Bytes(fp->begin(), fp->end())});
    return {};
}

std::expected<std::optional<model::Bytes>, std::string> kept_review_package(const model::HwpDocument& doc) {
    // The original package goes before a resolved one when both are present.
    const model::DocumentExtraEntry* kept = doc.find_extra_entry(kReviewOriginal);
    const bool original = kept != nullptr;
    if (!kept) kept = doc.find_extra_entry(kReviewResolved);
    if (!kept) return std::optional<model::Bytes>{};
    const model::DocumentExtraEntry* baseline = doc.find_extra_entry(kReviewBaseline);
    auto fp = review_fingerprint(doc);
    if (!fp) return std::unexpected(std::move(fp.error()));
    // A missing baseline, or one of another size, counts as a mismatch; the size test also keeps
    // std::equal within the stored bytes.
    if (baseline && baseline->bytes.size() == fp->size() && std::equal(fp->begin(), fp->end(), baseline->bytes.begin()))
        return std::optional<model::Bytes>{kept->bytes};
    // After a change a resolved package is simply not offered, so the result is empty, while a
    // changed document that still holds the original is an error.
    if (!original) return std::optional<model::Bytes>{};
    return std::unexpected(std::string(kReviewChangedError));
}

std::expected<void, std::string> HwpxReview::read_changes(std::span<const uint8_t> package) {
    auto st = read_review_changes(package);
    if (!st) return std::unexpected(std::move(st.error()));
    // Reached on success only, so a failed read keeps the earlier state.
    state_ = std::move(*st);
    return {};
}

std::expected<std::string, std::string> HwpxReview::rewrite_section(std::string_view section_xml,
                                                                    std::string_view header_xml) {
    return rewrite_review_header_xml(section_xml, header_xml);
}

std::expected<void, std::string> HwpxReview::attach_entries(model::HwpDocument& document,
                                                            std::span<const uint8_t> package) {
    return attach_review_entries(document, package, state_);
}

std::expected<model::HwpDocument, model::HwpxError> parse_hwpx_reviewed(std::span<const uint8_t> bytes) {
    // The options hold a pointer to this object, so it has to live until parse_hwpx returns. Its
    // state ends here; what lasts is what attach_entries put into the document.
    HwpxReview review;
    hwpx::HwpxReadOptions options;
    options.review = &review;
    return hwpx::parse_hwpx(bytes, options);
}

}  // namespace drel::core
