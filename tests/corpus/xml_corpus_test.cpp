// Every XML part of every corpus package tokenises without an error, and the
// well-formedness verdict agrees with xmllint's.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "corpus/corpus.h"
#include "platform/xml_reader.h"
#include "platform/xml_wellformed.h"
#include "platform/zip_reader.h"
#include "support/temp_dir.h"

namespace drel::testing {
namespace {

// Decides which package entries are checked as XML. A listed extension settles it whatever the
// content, even for an empty entry; any other entry must begin with an XML declaration.
bool looks_like_xml(std::string_view name, std::string_view text) {
    for (std::string_view ext : {".xml", ".hpf", ".rdf", ".rels", ".hml"})
        if (name.size() >= ext.size() && name.substr(name.size() - ext.size()) == ext) return true;
    // A UTF-8 byte order mark takes three bytes and is stepped over before the white space.
    size_t p = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\n' || text[p] == '\r' || text[p] == '\t')) ++p;
    return text.substr(p).starts_with("<?xml");
}

bool have_xmllint() { return std::system("xmllint --version >/dev/null 2>&1") == 0; }

// xmllint's verdict on a text: true when well formed.
bool xmllint_accepts(std::string_view text) {
    // One file per process: several test runs may share the temporary folder.
    static const std::filesystem::path p =
        ::drel::testing::temp_root() / ("drel_xml_corpus_part_" + std::to_string(::getpid()) + ".xml");
    {
        // The inner block closes the stream, and so flushes it, before xmllint opens the file.
        // Each call overwrites the text of the one before.
        std::ofstream f(p, std::ios::binary);
        f.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    std::string cmd = "xmllint --noout '" + p.string() + "' >/dev/null 2>&1";
    // Every nonzero exit counts as a rejection, whatever its reason, since the output is
    // discarded.
    const bool ok = std::system(cmd.c_str()) == 0;
    std::error_code ec;
    std::filesystem::remove(p, ec);
    return ok;
}

// Returns the failures of one package joined into a string, empty when there are none. A bad part
// does not end the loop, so one run reports them all. parts is added to, not reset, so the caller
// can total it over many packages.
std::string check_package(const std::filesystem::path& file, bool lint, bool mutate, size_t& parts) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(read_file(file));
    auto zip = platform::ZipArchive::open(bytes);
    if (!zip) return "not a ZIP archive: " + zip.error();
    std::string failures;
    for (const auto& name : zip->entry_names()) {
        auto data = zip->read(name, 64u << 20);
        if (!data) {
            failures += name + ": unreadable: " + data.error().message + "; ";
            continue;
        }
        // A view into data, so the reader and everything taken from it must stay within this
        // iteration.
        std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
        if (!looks_like_xml(name, text)) continue;
        ++parts;
        platform::XmlReader reader(text);
        size_t events = 0;
        while (true) {
            auto ev = reader.next();
            if (!ev) {
                failures += name + ": " + ev.error().to_string() + "; ";
                break;
            }
            ++events;
            // Attributes carry errors of their own: a start tag can arrive as a good event and
            // still hold a bad attribute, which shows only when they are walked.
            if (ev->is_start_or_empty())
                for (const auto& a : ev->attributes())
                    if (!a) failures += name + ": attribute " + a.error().to_string() + "; ";
            if (ev->kind == platform::XmlEventKind::Eof) break;
        }
        // Also reached after a tokenising error, so one broken part may add two messages.
        if (reader.depth() != 0) failures += name + ": elements left open; ";
        bool ours = platform::xml_check_well_formed(text).has_value();
        // With xmllint at hand only a disagreement is a failure here; a part both reject passes
        // this check. Without it, the part must simply be well formed.
        if (lint) {
            bool theirs = xmllint_accepts(text);
            if (ours != theirs)
                failures += name + ": verdict differs from xmllint (ours " + (ours ? "ok" : "bad") + "); ";
            if (mutate) {
                // Damaged copies: cut in half, a renamed last end tag, a stray '<' in an attribute.
                std::vector<std::string> damaged;
                damaged.emplace_back(text.substr(0, text.size() / 2));
                // The bound makes sure there is a character after "</" to overwrite: "</p>"
                // becomes "</Q>" and no longer matches its start tag.
                if (size_t e = text.rfind("</"); e != std::string_view::npos && e + 2 < text.size()) {
                    std::string d(text);
                    d[e + 2] = 'Q';
                    damaged.push_back(std::move(d));
                }
                if (size_t q = text.find("=\""); q != std::string_view::npos) {
                    std::string d(text);
                    // q + 2 is just past the opening quote, so a="b" becomes a="<b". In a part
                    // that opens with an XML declaration this usually hits the version.
                    d.insert(q + 2, "<");
                    damaged.push_back(std::move(d));
                }
                // The number in the message is a position in this list: in a text without an end
                // tag, copy 1 is the one with the stray '<'.
                for (size_t k = 0; k < damaged.size(); ++k) {
                    bool o = platform::xml_check_well_formed(damaged[k]).has_value();
                    if (o != xmllint_accepts(damaged[k]))
                        failures += name + ": damaged copy " + std::to_string(k) + " verdict differs from xmllint; ";
                }
            }
        } else if (!ours) {
            failures += name + ": " + platform::xml_check_well_formed(text).error().to_string() + "; ";
        }
    }
    return failures;
}

TEST(XmlCorpus, EveryXmlPartTokenisesAndAgreesWithXmllint) {
    DREL_REQUIRE_CORPUS();
    // Asked once for the whole run, as each call starts a shell.
    bool lint = have_xmllint();
    if (!lint) std::fprintf(stderr, "xmllint not found: verdicts are checked without it\n");
    size_t parts = 0;
    // Damaged copies are tried for .hwpx packages only; they cost up to three more xmllint runs
    // per part.
    expect_corpus_clean({"hwpx", "docx"},
                        [&](const std::filesystem::path& p) { return check_package(p, lint, p.extension() == ".hwpx", parts); });
    // Guards against a pass in which hardly any part was recognised as XML and checked.
    EXPECT_GT(parts, 100u);
    std::fprintf(stderr, "XML parts checked: %zu\n", parts);
}

}  // namespace
}  // namespace drel::testing
