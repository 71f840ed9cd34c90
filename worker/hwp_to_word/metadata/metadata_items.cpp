/*
 * Turns package metadata XML into a flat list of items in one forward pass over reader events.
 * read_metadata_items finds the package entry and hands its bytes to read_metadata_text, whose
 * loop keeps a stack of open elements, a matching namespace scope and at most one pending item. A
 * start tag directly inside the metadata block may open the pending item, text and references fill
 * it, and its end tag moves it to the result. The first problem ends the read with a reason code
 * and no partial list. The date-time check at the end stands apart and shares no state with the
 * reader.
 */
#include "worker/hwp_to_word/metadata/metadata_items.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "base/utf.h"
#include "platform/xml_reader.h"

namespace mirn::hwp_to_word {

namespace {

using drel::platform::XmlEvent;
using drel::platform::XmlEventKind;

constexpr std::string_view kOpfNs = "http://www.idpf.org/2007/opf";
// Both spellings count as OPF; this one is also what read_metadata_text declares when it wraps a
// bare fragment.
constexpr std::string_view kOpfNsSlash = "http://www.idpf.org/2007/opf/";
constexpr std::string_view kDcNs = "http://purl.org/dc/elements/1.1/";

bool is_opf(std::optional<std::string_view> ns) { return ns && (*ns == kOpfNs || *ns == kOpfNsSlash); }
bool is_dc(std::optional<std::string_view> ns) { return ns && *ns == kDcNs; }

// The Char range of XML 1.0: tab, LF and CR are the only controls below 0x20, and surrogates,
// 0xFFFE and 0xFFFF are out.
bool xml_char(char32_t c) {
    return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Needs valid UTF-8. decode_utf8 moves pos past the character it returns, which is what ends the
// loop; an empty string passes.
bool all_xml_chars(std::string_view s) {
    size_t pos = 0;
    while (pos < s.size())
        if (!xml_char(drel::base::decode_utf8(s, pos))) return false;
    return true;
}

// The product's own state, session and export-marker entries.
bool is_private_name(std::string_view name) {
    // Names compare trimmed and with ASCII letters lowered, so " MIRN:Draft " matches
    // "mirn:draft". Entries added to the table must therefore be lower case, or they never match.
    std::string key(drel::base::trim_unicode_white_space(name));
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // A prefix test, so longer names starting this way are dropped too, while the table below
    // needs the whole name.
    if (key.starts_with("tressel:ai")) return true;
    static constexpr std::string_view kNames[] = {
        "mirn:chat",      "mirn:draft",      "mirn:prompt",         "mirn:session",
        "mirn:smart-state", "mirn:conversation", "mirn/chat.json",   "mirn/state.json",
        "mirn/session.json", "mirn/smart-document.json", "customxml/mirn-smart-state.xml",
        "mirnexportvisualfallbacksv1", "mirnexportmeasuredtextboxesv1"};
    return std::find(std::begin(kNames), std::end(kNames), key) != std::end(kNames);
}

// Appends character data as an XML processor delivers it: CR LF and a lone
// CR of the stored text are line ends, LF.
void append_line_normalised(std::string& out, std::string_view piece) {
    for (size_t i = 0; i < piece.size(); ++i) {
        if (piece[i] != '\r') {
            out.push_back(piece[i]);
            continue;
        }
        out.push_back('\n');
        // Skips the LF of a CR LF pair, so "a\r\nb" gives one line end and "a\r\rb" gives two.
        if (i + 1 < piece.size() && piece[i + 1] == '\n') ++i;
    }
}

// A namespace-well-formed element name: a local part, optionally after a
// prefix and one colon ("opf:" or ":x" is none).
bool is_qualified_name(std::string_view name) {
    const size_t colon = name.find(':');
    if (colon == std::string_view::npos) return !name.empty();
    // A second colon is refused as well: "a:b:c" is no name.
    return colon > 0 && colon + 1 < name.size() && name.find(':', colon + 1) == std::string_view::npos;
}

// One entry for each start tag still waiting for its end tag, so the stack's size is the depth of
// the next element: 0 for the root.
struct Open {
    std::string qname;
    bool block = false;    // the metadata block
    bool pending = false;  // the pending item's element
};

}  // namespace

Result<std::vector<MetadataItem>> read_metadata_text(std::string_view bytes) {
    // Size comes first, so an oversized input is refused before its bytes are scanned.
    if (bytes.size() > kMetadataMaxBytes) return fail("METADATA_XML_LIMIT");
    if (!drel::base::is_valid_utf8(bytes)) return fail("INVALID_METADATA_XML");
    std::string wrapped;
    std::string_view text = bytes;
    // A bare fragment opening with exactly this tag declares no namespace for its prefix and would
    // fail to resolve. The wrapper supplies the declaration and puts the block at depth 1 under a
    // package root. `text` then views `wrapped`, so that string has to outlive the reader.
    if (drel::base::trim_unicode_white_space(bytes).starts_with("<opf:metadata>")) {
        wrapped = "<opf:package xmlns:opf=\"";
        wrapped.append(kOpfNsSlash);
        wrapped.append("\">");
        wrapped.append(bytes);
        wrapped.append("</opf:package>");
        text = wrapped;
    }

    drel::platform::XmlReaderOptions options;
    options.check_end_names = true;
    // References arrive apart from the text, so a bad one gets its own reason code and a good one
    // escapes line-end normalising.
    options.references_as_events = true;
    options.check_duplicate_attributes = true;
    options.check_reference_shape = false;  // references are judged below
    drel::platform::XmlReader reader(text, options);
    drel::platform::XmlNamespaceScope scope;

    std::vector<Open> open;
    bool root_seen = false, root_is_package = false, block_seen = false;
    constexpr size_t kNoBlock = SIZE_MAX;
    // kNoBlock outside the block, so no real depth equals it. Items are taken at exactly this
    // depth, not deeper.
    size_t block_children = kNoBlock;  // depth of the open block's children
    std::optional<MetadataItem> pending;
    std::vector<MetadataItem> items;

    for (;;) {
        auto ev = reader.next();
        if (!ev) return fail("INVALID_METADATA_XML");
        switch (ev->kind) {
            case XmlEventKind::Decl:
            case XmlEventKind::Comment:
            case XmlEventKind::PI:
                break;
            case XmlEventKind::DocType:
                // With no document type allowed, the input cannot bring entity definitions of its
                // own.
                return fail("METADATA_DOCTYPE_FORBIDDEN");
            case XmlEventKind::Start:
            case XmlEventKind::Empty: {
                const size_t depth = open.size();
                // Depth is taken before the element is pushed, so depths 0 to 63 pass and a 65th
                // nested level fails.
                if (depth >= kMetadataMaxDepth) return fail("INVALID_METADATA_XML");
                if (depth == 0 && root_seen) return fail("INVALID_METADATA_XML");
                if (!is_qualified_name(ev->name)) return fail("INVALID_METADATA_XML");
                // Pushed before the prefix is resolved, because an element's own xmlns attributes
                // apply to its own name. Each push needs one pop: at once for an empty element, at
                // the end tag otherwise.
                if (!scope.push(*ev)) return fail("INVALID_METADATA_XML");
                const std::string_view prefix = ev->prefix();
                const auto ns = scope.resolve(prefix);
                if (!prefix.empty() && !ns) return fail("INVALID_METADATA_NAMESPACE");
                const std::string_view local = ev->local_name();
                if (depth == 0) {
                    if (!is_opf(ns) || (local != "package" && local != "metadata")) return fail("INVALID_METADATA_ROOT");
                    root_seen = true;
                    root_is_package = local == "package";
                }
                Open entry{std::string(ev->name)};
                // Only a root `metadata` or a direct child of a `package` root is the block; the
                // same name elsewhere is an ordinary element.
                if (is_opf(ns) && local == "metadata" && (depth == 0 || (depth == 1 && root_is_package))) {
                    // block_seen stays set after the block closes, so a second block beside the
                    // first is refused too.
                    if (block_seen) return fail("DUPLICATE_METADATA");
                    block_seen = true;
                    entry.block = true;
                    // In a package the block sits at depth 1 and its items at 2; for a root
                    // `metadata` the items sit at 1.
                    block_children = depth + 1;
                } else {
                    // An item holds plain text, so an element of whatever namespace inside one
                    // refuses the input. Skipped elements never become pending, so their children
                    // pass unread.
                    if (pending) return fail("STRUCTURED_METADATA_UNSUPPORTED");
                    // Children in other namespaces are passed over without an error, along with
                    // their text.
                    if (block_children != kNoBlock && depth == block_children && (is_opf(ns) || is_dc(ns))) {
                        MetadataItem item{std::string(), "text", std::string()};
                        bool skip = false;
                        if (local == "meta") {
                            bool has_name = false;
                            for (const auto& a : ev->attributes()) {
                                if (!a) return fail("INVALID_METADATA_XML");
                                auto v = a->value();
                                if (!v) return fail("INVALID_METADATA_XML");
                                if (a->name == "name") {
                                    item.name = std::move(*v);
                                    has_name = true;
                                } else if (a->name == "content") {
                                    // Without a `content` attribute the type stays "text"; an
                                    // empty one replaces it with an empty string.
                                    item.value_type = std::move(*v);
                                }
                            }
                            if (!has_name || item.name.empty()) return fail("INVALID_METADATA_NAME");
                        } else if (local == "language") {
                            skip = true;
                        } else {
                            item.name = std::string(local);
                        }
                        // Decided before the length and character checks, so a private entry is
                        // dropped and cannot fail the read through its name.
                        if (!skip && is_private_name(item.name)) skip = true;
                        if (!skip) {
                            if (item.name.size() > kMetadataMaxName || !all_xml_chars(item.name))
                                return fail("INVALID_METADATA_NAME");
                            // An empty element gets no end event, so its item is complete here,
                            // with empty text.
                            if (ev->kind == XmlEventKind::Empty) {
                                items.push_back(std::move(item));
                            } else {
                                pending = std::move(item);
                                // Marks which end tag completes the item.
                                entry.pending = true;
                            }
                        }
                    }
                }
                if (ev->kind == XmlEventKind::Start) {
                    open.push_back(std::move(entry));
                } else {
                    scope.pop();
                    // An empty block closes here, as it never reaches the End case.
                    if (entry.block) block_children = kNoBlock;
                }
                break;
            }
            case XmlEventKind::End: {
                if (open.empty()) return fail("INVALID_METADATA_XML");
                if (ev->name != open.back().qname) return fail("INVALID_METADATA_XML");
                const Open closed = std::move(open.back());
                open.pop_back();
                scope.pop();
                if (closed.pending) {
                    // `pending` is set whenever this flag is: both are set together, and no other
                    // item can start in between.
                    items.push_back(std::move(*pending));
                    pending.reset();
                }
                if (closed.block) block_children = kNoBlock;
                break;
            }
            case XmlEventKind::Text:
            case XmlEventKind::CData:
            case XmlEventKind::Ref: {
                // Declared outside the branch because `piece` views it until the append below.
                std::string resolved;
                std::string_view piece = ev->content;
                if (ev->kind == XmlEventKind::Ref) {
                    if (!drel::base::is_valid_utf8(ev->name)) return fail("INVALID_METADATA_XML");
                    auto r = ev->resolve_reference();
                    if (!r) return fail("INVALID_METADATA_ENTITY");
                    resolved = std::move(*r);
                    piece = resolved;
                }
                // Stored "a\r\nb&#13;" becomes "a", LF, "b", CR. Text outside a pending item but
                // inside the root is ignored.
                if (pending) {
                    if (ev->kind == XmlEventKind::Ref) pending->text.append(piece);  // "&#13;" is a CR
                    else append_line_normalised(pending->text, piece);
                } else if (open.empty()) {
                    // Outside the root only white space is allowed, and only as plain text: a
                    // CDATA section or a reference fails even there.
                    if (ev->kind != XmlEventKind::Text || !drel::base::trim_unicode_white_space(piece).empty())
                        return fail("INVALID_METADATA_XML");
                }
                break;
            }
            case XmlEventKind::Eof:
                if (!root_seen || !open.empty() || pending) return fail("INVALID_METADATA_XML");
                return items;
        }
        // Limits are tested after each event. An event adds at most one item, so 1,024 items pass
        // and the next one fails.
        if (items.size() > kMetadataMaxItems) return fail("METADATA_LIMIT");
        if (pending && pending->text.size() > kMetadataMaxText) return fail("METADATA_LIMIT");
    }
}

Result<std::optional<std::vector<MetadataItem>>> read_metadata_items(const model::HwpDocument& hwp) {
    const model::DocumentExtraEntry* found = nullptr;
    // Goes on after a match, since a second entry of the same name must refuse the document.
    for (const auto& e : hwp.extra_entries) {
        if (e.name != "Contents/content.hpf") continue;
        if (found) return fail("DUPLICATE_METADATA_PART");
        found = &e;
    }
    if (!found) return std::optional<std::vector<MetadataItem>>();
    auto items = read_metadata_text(
        std::string_view(reinterpret_cast<const char*>(found->bytes.data()), found->bytes.size()));
    if (!items) return std::unexpected(std::move(items.error()));
    return std::optional<std::vector<MetadataItem>>(std::move(*items));
}

bool is_valid_metadata_datetime(std::string_view t) {
    // 20 is the 19 fixed characters plus at least a one-letter zone. This test must stay first: it
    // makes the fixed offsets and t[19] below valid.
    if (t.size() < 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':') return false;
    const auto number = [&](size_t at, size_t len) -> std::optional<unsigned> {
        unsigned v = 0;
        for (size_t i = at; i < at + len; ++i) {
            if (t[i] < '0' || t[i] > '9') return std::nullopt;
            v = v * 10 + static_cast<unsigned>(t[i] - '0');
        }
        return v;
    };
    const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const auto hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return false;
    // Year 0000 and second 60 are refused. The month range also guards the kDays index below.
    if (*year < 1 || *month < 1 || *month > 12 || *hour > 23 || *minute > 59 || *second > 59) return false;
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 and 2024 are leap years, 1900 is not.
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    const unsigned days = *month == 2 && leap ? 29 : kDays[*month - 1];
    if (*day < 1 || *day > days) return false;
    size_t pos = 19;
    if (t[pos] == '.') {
        const size_t start = ++pos;
        while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') ++pos;
        // A point needs at least one digit after it, so "00:00:00.Z" fails.
        if (pos == start) return false;
    }
    // Empty when the fraction runs to the end of the text, which the length test below refuses.
    const std::string_view zone = t.substr(pos);
    if (zone == "Z") return true;
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') return false;
    const auto digits = [](std::string_view d) -> std::optional<unsigned> {
        if (d.size() != 2 || d[0] < '0' || d[0] > '9' || d[1] < '0' || d[1] > '9') return std::nullopt;
        return static_cast<unsigned>((d[0] - '0') * 10 + (d[1] - '0'));
    };
    const auto zh = digits(zone.substr(1, 2)), zm = digits(zone.substr(4, 2));
    if (!zh || !zm) return false;
    // Offsets reach 14:00 either way: "+13:59" and "-14:00" pass, "+14:01" does not.
    return (*zh <= 13 && *zm <= 59) || (*zh == 14 && *zm == 0);
}

}  // namespace mirn::hwp_to_word
