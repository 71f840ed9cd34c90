/*
 * Turns the XML of a master page into a model::MasterPage and finds out which master pages a
 * section asks for. The page reader walks the events once, applying root attributes, the measures
 * of the first subList and the paragraphs as they come. The two section functions each scan the
 * section's text with a reader of their own and share no state. Their results work together in the
 * caller: the references choose the parts to load, and the count tells whether having none is
 * intended.
 */
#include "parser/hwpx/master_page.h"

#include "base/utf.h"
#include "parser/hwpx/attrs.h"
#include "parser/hwpx/section.h"
#include "parser/hwpx/section_readers.h"

namespace drel::hwpx {
namespace {

// ASCII letters and digits only, upper-cased: "last-page" → "LASTPAGE".
std::string normalised_type(std::string_view s) {
    std::string out;
    size_t pos = 0;
    while (pos < s.size()) {
        // Decoding moves pos past a whole character, so a multi-byte letter is dropped as a unit
        // and none of its bytes is taken for ASCII.
        char32_t c = base::decode_utf8(s, pos);
        if (c >= 'a' && c <= 'z') out.push_back(static_cast<char>(c - 32));
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out.push_back(static_cast<char>(c));
    }
    return out;
}

// LASTPAGE and OPTIONALPAGE mark the page as an extension and leave apply untouched. Every type
// that is not recognised, an empty one included, means Both.
void apply_master_page_attrs(const XmlEvent& ev, model::MasterPage& mp) {
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "type") {
            std::string t = normalised_type(attr_string(a));
            if (t == "ODD") mp.apply = model::HeaderFooterApply::Odd;
            else if (t == "EVEN") mp.apply = model::HeaderFooterApply::Even;
            else if (t == "LASTPAGE") {
                mp.is_ext = true;
                mp.is_optional_page = false;
            } else if (t == "OPTIONALPAGE") {
                mp.is_ext = true;
                mp.is_optional_page = true;
            } else {
                mp.apply = model::HeaderFooterApply::Both;
            }
        } else if (a.name == "pageNumber") {
            mp.page_number = attr_u32(a);
        } else if (a.name == "pageDuplicate") {
            mp.overlap = attr_bool(a);
        } else if (a.name == "pageFront") {
            mp.page_front = attr_bool(a);
        }
    });
    // Worked out after the loop because it combines type and pageDuplicate, which may be written
    // in either order.
    mp.ext_no_overlap = mp.is_ext && !mp.overlap;
}

}  // namespace

std::expected<model::MasterPage, model::HwpxError> read_master_page_xml(std::string_view text) {
    // Stays alive until the function returns, so that all paragraphs of the page are read within
    // one scope.
    TrackChangeScope changes;
    model::MasterPage mp;
    bool sublist_seen = false;
    XmlReader reader(text);
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("masterpage: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) return mp;
        if (!ev->is_start_or_empty()) continue;
        std::string_view local = ev->local_name();
        if (local == "p" && ev->kind == XmlEventKind::Start) {
            // The paragraph is read from the same reader, right after its start tag. Only the
            // first half of the result is kept.
            auto p = read_paragraph_xml(*ev, reader);
            if (!p) return std::unexpected(std::move(p.error()));
            mp.paragraphs.push_back(std::move(p->first));
        } else if (local == "subList" && !sublist_seen) {
            // Later subList elements must not overwrite the sizes and flags of the first.
            sublist_seen = true;
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "textWidth") mp.text_width = attr_u32(a);
                else if (a.name == "textHeight") mp.text_height = attr_u32(a);
                else if (a.name == "hasTextRef") mp.text_ref = attr_u8(a);
                else if (a.name == "hasNumRef") mp.num_ref = attr_u8(a);
            });
        } else if (local == "masterPage") {
            apply_master_page_attrs(*ev, mp);
        }
    }
}

// Repeated ids are kept; read_section_part removes duplicates after it has mapped the ids to
// paths.
std::expected<std::vector<std::string>, model::HwpxError> section_master_page_refs(std::string_view text) {
    std::vector<std::string> refs;
    XmlReader reader(text);
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("section masterPage refs: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) return refs;
        if (!ev->is_start_or_empty() || ev->local_name() != "masterPage") continue;
        for_each_attr(*ev, [&](const XmlAttr& a) {
            if (a.name != "idRef") return;
            std::string v = attr_string(a);
            if (!v.empty()) refs.push_back(std::move(v));
        });
    }
}

// Stops at the first secPr even if that one lacks the attribute. The difference between 0 and
// nothing matters to read_section_part, where only a stated 0 rules out the manifest's own list of
// master pages.
std::optional<uint32_t> section_master_page_count(std::string_view text) {
    XmlReader reader(text);
    while (true) {
        auto ev = reader.next();
        if (!ev || ev->kind == XmlEventKind::Eof) return std::nullopt;
        if (!ev->is_start_or_empty() || ev->local_name() != "secPr") continue;
        auto cnt = ev->attributes().find("masterPageCnt");
        if (!cnt) return std::nullopt;
        return parse_int<uint32_t>(attr_string(*cnt));
    }
}

}  // namespace drel::hwpx
