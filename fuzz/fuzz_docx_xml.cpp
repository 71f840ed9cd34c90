// The DOCX element tree on arbitrary bytes: read (without extra bindings, or
// with the content-type and relationship bindings the graphic-data check
// uses), write with the known prefixes declared on the root, read again and
// compare (the same tree, apart from what writing leaves out by design);
// the lenient and strict namespace profiles of the pull reader on the same
// bytes must always move forward.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "docx/namespaces.h"
#include "docx/xml.h"
#include "docx/xml_write.h"
#include "platform/xml_reader.h"
#include "../tests/word/docx/support/xml_roundtrip.h"

using namespace tressel::docx;

static void check(bool ok) {
    if (!ok) std::abort();
}

static void pull(std::string_view in, drel::platform::XmlNsProfile profile) {
    drel::platform::XmlNsReader r(in, profile);
    for (size_t calls = 0;; ++calls) {
        check(calls <= in.size() + 2);
        const size_t before = r.reader().position();
        auto ev = r.next();
        if (!ev) {
            check(r.reader().position() > before || before == in.size());
            continue;
        }
        if (ev->kind == drel::platform::XmlEventKind::Eof) break;
        if (ev->is_start_or_empty()) (void)r.scope().resolve_element(ev->name);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    const bool with_bindings = data[0] & 1;
    std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
    static const NamespacePrefix kExtra[] = {{"ct", kContentTypesNs}, {"pr", kPackageRelationshipsNs}};
    std::span<const NamespacePrefix> extra;
    if (with_bindings) extra = kExtra;

    pull(in, drel::platform::XmlNsProfile::Lenient);
    pull(in, drel::platform::XmlNsProfile::Strict);

    auto first = read_xml_limited(in, extra);
    if (!first) return 0;
    if (first->name.starts_with("?:")) {
        check(xml_outer_xml(*first).empty());
        return 0;
    }
    // The Requires prefixes are declared too, so canonical prefixes written
    // into `Requires` resolve again.
    const std::string text =
        testing::write_with_declarations(*first, {KNOWN_NAMESPACES, PACKAGE_NAMESPACES, REQUIRES_NAMESPACES, extra});
    auto again = read_xml_limited(text, extra);
    if (!again) {
        // The written root declares up to 56 prefixes more, which picture
        // markup records a second time.
        check(again.error().kind == DocxError::Kind::LimitExceeded &&
              again.error().text == "too many picture namespace bindings");
        return 0;
    }
    check(testing::written_form(*again) == testing::written_form(*first));
    return 0;
}
