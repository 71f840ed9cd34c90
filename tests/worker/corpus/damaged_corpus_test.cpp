// Damaged copies of the corpus documents through the program: files cut at
// half, nine tenths and all but a thousandth of their length, an HWP 5 file
// whose last section ends in a record claiming 4 GiB (and one with a section
// after the good ones that holds only such a claim), and an HWPX package
// whose first section holds tables nested 70 deep. Every run either ends
// with an error code or delivers a DOCX whose body text and pictures are the
// ones the intact document gives, and never less text than its preview text
// shows.
// The damaged files are made here from the corpus; with DREL_DAMAGED_DIR
// set they are also written there (for replaying them through the fuzz
// targets of the readers).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "base/inflate.h"
#include "base/utf.h"
#include "corpus/corpus.h"
#include "parser/hwp5.h"
#include "platform/cfb.h"
#include "platform/cfb_writer.h"
#include "platform/xml_reader.h"
#include "platform/zip_reader.h"
#include "platform/zip_writer.h"
#include "worker/worker_support.h"

namespace mirn::testing {
namespace {

using Bytes = std::vector<uint8_t>;

struct Damaged {
    std::string kind;
    Bytes bytes;
};

Bytes cut(const Bytes& b, double fraction) {
    return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(double(b.size()) * fraction));
}

// A record header of tag 67 (paragraph text), level 0, whose extended size
// claims 4 GiB - 1 bytes that the stream does not hold.
Bytes huge_record_claim() {
    const uint32_t head = 67u | (0xFFFu << 20);
    const uint32_t size = 0xFFFFFFFFu;
    Bytes r;
    for (uint32_t v : {head, size})
        for (int k = 0; k < 4; ++k) r.push_back(static_cast<uint8_t>(v >> (8 * k)));
    return r;
}

// The HWP 5 file again, with a record claiming 4 GiB put at the end of the
// decompressed stream of its last section, or (`append_section`) as a
// section of its own after the others.
std::optional<Bytes> rewrite_hwp5(const Bytes& file, bool append_section) {
    auto cf = drel::platform::CompoundFile::open(std::span<const uint8_t>(file));
    if (!cf) return std::nullopt;
    auto header = cf->read("/FileHeader");
    if (!header || header->size() < 40) return std::nullopt;
    const bool compressed = ((*header)[36] & 1) != 0;
    uint32_t sections = 0;
    while (cf->is_stream("/BodyText/Section" + std::to_string(sections))) ++sections;
    if (sections == 0) return std::nullopt;
    std::vector<std::pair<std::string, Bytes>> streams;
    for (const auto& e : cf->walk()) {
        if (e.object_type != drel::platform::CfbObjectType::Stream) continue;
        auto data = cf->read(e.index);
        if (!data) return std::nullopt;
        streams.emplace_back(e.path, std::move(*data));
    }
    auto pack = [&](const Bytes& plain) {
        return compressed ? drel::base::deflate(plain, drel::base::InflateFormat::Raw) : plain;
    };
    if (append_section) {
        streams.emplace_back("/BodyText/Section" + std::to_string(sections), pack(huge_record_claim()));
    } else {
        const std::string last = "/BodyText/Section" + std::to_string(sections - 1);
        for (auto& [path, data] : streams) {
            if (path != last) continue;
            Bytes plain = data;
            if (compressed) {
                auto inflated = drel::base::inflate_raw_or_zlib(data);
                if (!inflated) return std::nullopt;
                plain = std::move(*inflated);
            }
            const Bytes claim = huge_record_claim();
            plain.insert(plain.end(), claim.begin(), claim.end());
            data = pack(plain);
        }
    }
    std::vector<drel::platform::CfbStreamInput> inputs;
    for (const auto& [path, data] : streams) inputs.push_back({path, data});
    auto written = drel::platform::write_compound_file(inputs);
    if (!written) return std::nullopt;
    return std::move(*written);
}

// The HWPX package again, with tables nested `depth` deep put into the first
// run of its first section.
std::optional<Bytes> nest_hwpx_tables(const Bytes& file, int depth) {
    auto zip = drel::platform::ZipArchive::open_borrowed(file);
    if (!zip) return std::nullopt;
    drel::platform::ZipWriter out;
    bool nested = false;
    for (size_t i = 0; i < zip->entry_count(); ++i) {
        const std::string name = zip->entry_name(i);
        auto data = zip->read(i);
        if (!data) return std::nullopt;
        if (!nested && name == "Contents/section0.xml") {
            std::string xml(data->begin(), data->end());
            const size_t run = xml.find("<hp:run");
            const size_t open_end = run == std::string::npos ? run : xml.find('>', run);
            if (open_end == std::string::npos || xml[open_end - 1] == '/') return std::nullopt;
            std::string tables;
            for (int k = 0; k < depth; ++k)
                tables += "<hp:tbl rowCnt=\"1\" colCnt=\"1\"><hp:tr><hp:tc><hp:subList><hp:p><hp:run><hp:t>" +
                          std::to_string(k) + "</hp:t>";
            for (int k = 0; k < depth; ++k) tables += "</hp:run></hp:p></hp:subList></hp:tc></hp:tr></hp:tbl>";
            xml.insert(open_end + 1, tables);
            data = Bytes(xml.begin(), xml.end());
            nested = true;
        }
        out.add(name, *data, name == "mimetype" ? drel::platform::ZipMethod::Stored : drel::platform::ZipMethod::Deflated);
    }
    if (!nested) return std::nullopt;
    auto bytes = out.finish();
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

std::vector<Damaged> damaged_copies(const Bytes& file, bool hwp5) {
    std::vector<Damaged> out = {
        {"cut 50%", cut(file, 0.5)}, {"cut 90%", cut(file, 0.9)}, {"cut 99.9%", cut(file, 0.999)}};
    if (hwp5) {
        if (auto b = rewrite_hwp5(file, false)) out.push_back({"4 GiB record at the end of the last section", *b});
        if (auto b = rewrite_hwp5(file, true)) out.push_back({"a section of one 4 GiB record", *b});
    } else if (auto b = nest_hwpx_tables(file, 70)) {
        out.push_back({"tables nested 70 deep", *b});
    }
    return out;
}

// Without white space, NFC or not (both sides come from the same writer).
std::string squeeze(std::string_view text) {
    std::string out;
    for (unsigned char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out.push_back(static_cast<char>(c));
    return out;
}

size_t characters(std::string_view utf8) {
    size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// Every w:t of the DOCX's main part, in order.
std::string docx_text(const Bytes& docx) {
    auto zip = drel::platform::ZipArchive::open_borrowed(docx);
    if (!zip) return {};
    auto xml = zip->read_string(zip->find("word/document.xml").value_or(0));
    if (!xml) return {};
    drel::platform::XmlReaderOptions options;
    options.check_duplicate_attributes = false;
    drel::platform::XmlReader reader(*xml, options);
    std::string text;
    int in_t = 0;
    for (size_t errors = 0; errors < 1000;) {
        auto ev = reader.next();
        if (!ev) {
            ++errors;  // the reader has moved past what it could not read
            continue;
        }
        if (ev->kind == drel::platform::XmlEventKind::Eof) break;
        if (ev->kind == drel::platform::XmlEventKind::Start && ev->name == "w:t") ++in_t;
        else if (ev->kind == drel::platform::XmlEventKind::End && ev->name == "w:t") in_t = std::max(0, in_t - 1);
        else if (in_t > 0 && ev->kind == drel::platform::XmlEventKind::Text) text.append(ev->content);
        else if (in_t > 0 && ev->kind == drel::platform::XmlEventKind::Ref)
            drel::platform::xml_append_reference(ev->name, text);
    }
    return text;
}

// The DOCX's pictures and embedded objects, by part name, as digests.
std::map<std::string, std::string> docx_media(const Bytes& docx) {
    std::map<std::string, std::string> out;
    auto zip = drel::platform::ZipArchive::open_borrowed(docx);
    if (!zip) return out;
    for (size_t i = 0; i < zip->entry_count(); ++i) {
        const std::string name = zip->entry_name(i);
        if (!name.starts_with("word/media/") && !name.starts_with("word/embeddings/")) continue;
        if (auto data = zip->read(i)) out[name] = worker::sha256_hex(*data);
    }
    return out;
}

struct Outcome {
    std::string code;  // "done" or the error code
    Bytes docx;
    std::string problem;  // check_stream.py's complaints
};

Outcome convert(const Bytes& input, const std::string& title) {
    RequestFields request;
    request.title = title;
    const RequestRun r = run_request(request.text(input), input, "");  // the stream is checked whatever its outcome
    Outcome o;
    o.problem = r.checked;
    for (const auto& line : drel::testing::split_lines(r.run.out)) {
        const auto m = nlohmann::json::parse(line, nullptr, false);
        if (m.is_discarded()) {
            o.problem += "a line that is no JSON; ";
            continue;
        }
        const std::string type = m.value("type", "");
        if (type == "artifact_chunk") {
            // Each chunk is base64 of its own (padded at its end).
            auto piece = drel::base::base64_decode(m.value("data", ""));
            if (!piece) o.problem += "a chunk that is no base64; ";
            else o.docx.insert(o.docx.end(), piece->begin(), piece->end());
        }
        if (type == "done") o.code = "done";
        if (type == "error") o.code = m.value("code", "");
    }
    if (o.code.empty()) o.code = "no outcome (status " + std::to_string(r.run.status) + ")";
    if (o.code == "done" && docx_text(o.docx).empty() && !o.docx.empty()) o.problem += "a DOCX without body text; ";
    return o;
}

// The preview text the file stores (HWP 5 PrvText, HWPX Preview/PrvText.txt).
std::string preview_text(const Bytes& file, bool hwp5) {
    if (hwp5) {
        auto doc = drel::parser::parse_hwp5(file);
        if (doc && doc->preview && doc->preview->text) return *doc->preview->text;
        return {};
    }
    auto zip = drel::platform::ZipArchive::open_borrowed(file);
    if (!zip) return {};
    auto at = zip->find("Preview/PrvText.txt");
    if (!at) return {};
    auto text = zip->read_string(*at);
    return text ? drel::base::utf8_lossy(*text) : std::string{};
}

// The characters the preview shows of the body: its text without white space
// and without the angle brackets it puts around table cells.
size_t preview_characters(const std::string& preview) {
    std::string s = squeeze(preview);
    std::erase_if(s, [](char c) { return c == '<' || c == '>'; });
    return characters(s);
}

TEST(DamagedCorpus, NoLostDocumentIsDeliveredAsDone) {
    DREL_REQUIRE_CORPUS();
    struct Job {
        std::string name;
        bool hwp5;
        Bytes bytes;
    };
    std::vector<Job> jobs;
    for (const char* kind : {"hwp5", "hwpx"})
        for (const auto& p : drel::testing::corpus_files(kind))
            jobs.push_back({std::string(kind) + "/" + p.filename().string(), kind == std::string("hwp5"),
                            drel::testing::read_file(p)});
    ASSERT_FALSE(jobs.empty());
    const char* keep = std::getenv("DREL_DAMAGED_DIR");

    std::mutex lock;
    std::vector<std::string> failures;
    size_t runs = 0, refused = 0, delivered = 0;
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t j; (j = next.fetch_add(1)) < jobs.size();) {
            const Job& job = jobs[j];
            const Outcome intact = convert(job.bytes, job.name);
            const std::string intact_text = squeeze(docx_text(intact.docx));
            const size_t shown = preview_characters(preview_text(job.bytes, job.hwp5));
            std::vector<std::string> found;
            size_t job_refused = 0, job_delivered = 0, k = 0;
            for (const Damaged& d : damaged_copies(job.bytes, job.hwp5)) {
                if (keep) {
                    const fs::path dir = fs::path(keep) / (job.hwp5 ? "hwp5" : "hwpx");
                    fs::create_directories(dir);
                    write_file(dir / (job.name.substr(5) + "." + std::to_string(k++) + (job.hwp5 ? ".hwp" : ".hwpx")),
                               d.bytes);
                }
                const Outcome o = convert(d.bytes, job.name);
                const std::string what = job.name + " (" + d.kind + "): ";
                if (!o.problem.empty()) found.push_back(what + "stream: " + o.problem);
                if (o.code != "done") {
                    ++job_refused;
                    continue;
                }
                ++job_delivered;
                const std::string text = squeeze(docx_text(o.docx));
                if (intact.code != "done")
                    found.push_back(what + "done where the intact file ends with " + intact.code);
                else if (text != intact_text)
                    found.push_back(what + "done with " + std::to_string(characters(text)) +
                                    " characters of body text where the intact file gives " +
                                    std::to_string(characters(intact_text)));
                else if (docx_media(o.docx) != docx_media(intact.docx))
                    found.push_back(what + "done with pictures or objects that differ from the intact file's");
                if (characters(text) < shown)
                    found.push_back(what + "done with " + std::to_string(characters(text)) +
                                    " characters where the preview text shows " + std::to_string(shown));
            }
            std::lock_guard hold(lock);
            runs += job_refused + job_delivered;
            refused += job_refused;
            delivered += job_delivered;
            failures.insert(failures.end(), found.begin(), found.end());
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < 4; ++t) pool.emplace_back(work);
    for (auto& t : pool) t.join();
    std::sort(failures.begin(), failures.end());
    std::string all;
    for (const auto& f : failures) all += f + "\n";
    EXPECT_TRUE(failures.empty()) << all;
    EXPECT_GT(runs, jobs.size() * 3);
    std::printf("%zu damaged runs: %zu ended with an error code, %zu delivered the intact text\n", runs, refused,
                delivered);
}

}  // namespace
}  // namespace mirn::testing
