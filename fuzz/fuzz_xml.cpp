// XML pull reader, attribute iteration, unescaping, the well-formedness check
// and the writer on arbitrary input. Checks the reader's promises: it always
// advances, event ranges are ordered slices of the input, and without errors
// the events tile the input exactly.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/xml_reader.h"
#include "platform/xml_wellformed.h"
#include "platform/xml_writer.h"

using namespace drel::platform;

static void check(bool ok) {
    if (!ok) std::abort();
}

static void run(std::string_view in, XmlReaderOptions opt) {
    XmlReader r(in, opt);
    XmlWriter w;
    size_t last_end = r.position();
    bool errors = false;
    for (size_t calls = 0;; ++calls) {
        // Turns a reader that never reaches Eof into an abort instead of an endless loop.
        check(calls <= in.size() + 2);
        size_t before = r.position();
        auto ev = r.next();
        if (!ev) {
            errors = true;
            // An error must consume input too, or the retry would meet the same bytes again. Only
            // at the end of the input may the position stand still, and there the call limit
            // bounds the repeats.
            check(r.position() > before || before == in.size());
            continue;
        }
        if (ev->kind == XmlEventKind::Eof) break;
        // Allows a gap after last_end, since bytes skipped by an error belong to no event.
        check(ev->begin >= last_end && ev->end > ev->begin && ev->end <= in.size());
        check(ev->raw == in.substr(ev->begin, ev->end - ev->begin));
        last_end = ev->end;
        w.raw(ev->raw);
        if (ev->is_start_or_empty()) {
            for (const auto& a : ev->attributes()) {
                if (!a) continue;
                check(in.substr(a->value_offset, a->raw_value.size()) == a->raw_value);
                auto v = a->value();
                XmlWriter aw;
                aw.start_element("x");
                // A value that cannot be unescaped is written in its raw form, and the writer must
                // make either one well-formed.
                aw.attribute("v", v ? *v : std::string(a->raw_value));
                aw.end_element();
                check(xml_check_well_formed(aw.str()).has_value());
            }
            (void)ev->local_name();
        } else if (ev->kind == XmlEventKind::Ref) {
            (void)ev->resolve_reference();
        } else if (ev->kind == XmlEventKind::Text) {
            (void)xml_unescape(ev->content);
        }
    }
    // The byte order mark is in no event, so its three bytes are left out of the comparison.
    if (!errors) check(w.str() == in.substr(r.had_bom() ? 3 : 0));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    run(in, {});
    XmlReaderOptions loose;
    loose.references_as_events = false;
    loose.check_end_names = false;
    // A low limit lets even tiny inputs nest too deeply.
    loose.max_depth = 4;
    run(in, loose);
    (void)xml_check_well_formed(in);
    // The input may hold "]]>", "--" or control characters, which XML forbids in some or all of
    // these places, yet the writer's output must be well-formed.
    XmlWriter w;
    w.start_element("t");
    w.text(in);
    w.cdata(in);
    w.comment(in);
    w.end_element();
    check(xml_check_well_formed(w.str()).has_value());
    return 0;
}
