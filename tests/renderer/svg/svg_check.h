/*
 * Reads an SVG as XML events to gather ids and references, then scans the raw text for data URIs,
 * and returns the first problem as a string. Well-formedness is checked before that walk, and
 * references are compared with the ids only after it, because an element may refer to one that
 * comes later. xmllint_problem is an independent second check that runs an external tool on a
 * temporary copy. Both report success as an empty string, so a test can compare the result with ""
 * and print the message on failure.
 */
#pragma once
#include <unistd.h>
// Checks of a finished page SVG: well-formed XML, no id twice, every
// url(#…) and href="#…" reference resolves, every base64 data URI decodes.
// Header-only, so the unit and the corpus tests share it.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "base/base64.h"
#include "platform/xml_reader.h"
#include "platform/xml_wellformed.h"
#include "support/temp_dir.h"

namespace drel::testing {


namespace svg_check_detail {

// The padding sign is included so that the scanned run holds the complete payload, as the decoder
// receives it.
inline bool is_b64(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
}

// Takes every reference in one value, since a style can hold several. The 5 skips the opening text
// up to the id, and a reference without a closing parenthesis ends the search.
inline void collect_refs(std::string_view value, std::set<std::string>& refs) {
    size_t pos = 0;
    while ((pos = value.find("url(#", pos)) != std::string_view::npos) {
        const size_t start = pos + 5;
        const size_t end = value.find(')', start);
        if (end == std::string_view::npos) break;
        refs.emplace(value.substr(start, end - start));
        pos = end;
    }
}

}  // namespace svg_check_detail

// Empty when the page passes; otherwise the first problem found.
inline std::string check_svg_document(std::string_view svg) {
    if (auto wf = platform::xml_check_well_formed(svg); !wf) return "not well-formed: " + wf.error().to_string();
    std::set<std::string> ids;
    std::set<std::string> refs;
    platform::XmlReader reader(svg);
    while (true) {
        auto ev = reader.next();
        if (!ev) return "reader error: " + ev.error().to_string();
        if (ev->kind == platform::XmlEventKind::Eof) break;
        // The text of a style element can refer to ids as well, so text is searched and not only
        // attributes.
        if (ev->kind == platform::XmlEventKind::Text) svg_check_detail::collect_refs(ev->content, refs);
        if (!ev->is_start_or_empty()) continue;
        for (auto attr : ev->attributes()) {
            if (!attr) return "attribute error: " + attr.error().to_string();
            auto value = attr->value();
            if (!value) return "attribute value error";
            // The id is matched by its full name, but href by its local name, so that a prefixed
            // xlink:href counts too. The insert fails when the id was seen before, which is how a
            // repeat is found.
            if (attr->name == "id" && !ids.insert(*value).second) return "id repeats: " + *value;
            if (attr->local_name() == "href" && !value->empty() && value->front() == '#') refs.insert(value->substr(1));
            svg_check_detail::collect_refs(*value, refs);
        }
    }
    for (const std::string& r : refs) {
        if (!ids.contains(r)) return "unresolved reference: #" + r;
    }
    size_t pos = 0;
    size_t uris = 0;
    while ((pos = svg.find("data:", pos)) != std::string_view::npos) {
        const size_t marker = svg.find(";base64,", pos);
        const size_t stop = svg.find_first_of("\"')", pos);
        // A marker behind the closing quote or parenthesis belongs to a later URI. This one is
        // then not base64, and the scan moves past its 5-character prefix.
        if (marker == std::string_view::npos || marker > stop) {
            pos += 5;
            continue;
        }
        size_t end = marker + 8;
        while (end < svg.size() && svg_check_detail::is_b64(svg[end])) ++end;
        // The number in the message counts base64 URIs from zero, and those that were skipped are
        // not included.
        if (!base::base64_decode(svg.substr(marker + 8, end - marker - 8))) {
            return fmt::format("data URI {} does not decode", uris);
        }
        ++uris;
        pos = end;
    }
    return {};
}

// xmllint --noout on the text when xmllint is installed: empty on success or
// when the tool is missing, else its message.
inline std::string xmllint_problem(std::string_view svg) {
    if (!std::filesystem::exists("/usr/bin/xmllint")) return {};
    const auto dir = ::drel::testing::temp_root();
    const auto file = dir / fmt::format("drel_svg_check_{}_{}.svg", ::getpid(), static_cast<const void*>(svg.data()));
    {
        // The inner block closes the stream, so the file is flushed before xmllint opens it.
        std::ofstream out(file, std::ios::binary);
        out.write(svg.data(), static_cast<std::streamsize>(svg.size()));
    }
    // popen captures only standard output, so the error stream, where xmllint reports problems, is
    // merged into it.
    const std::string cmd = fmt::format("/usr/bin/xmllint --noout '{}' 2>&1", file.string());
    std::string message;
    FILE* p = popen(cmd.c_str(), "r");
    if (p != nullptr) {
        char buf[512];
        while (fgets(buf, sizeof buf, p) != nullptr) message += buf;
        const int status = pclose(p);
        // The exit status decides, not the output: warnings with status 0 are dropped, and a
        // silent failure gets a fixed text because an empty string would mean success.
        if (status == 0) message.clear();
        else if (message.empty()) message = "xmllint failed";
    }
    std::filesystem::remove(file);
    return message;
}

}  // namespace drel::testing
