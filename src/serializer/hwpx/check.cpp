// check_hwpx_package: a written package read back against its document.
#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/utf.h"
#include "parser/hwpx/chart_aux.h"
#include "parser/hwpx/mod.h"
#include "parser/hwpx/package.h"
#include "platform/xml_wellformed.h"
#include "platform/zip_reader.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/package.h"

namespace drel::serializer::hwpx {
namespace {

constexpr std::string_view kMimetype = "application/hwp+zip";
// A mimetype longer than this is not read whole.
constexpr uint64_t kMimetypeReadLimit = 4096;
constexpr uint32_t kChartBase = 60000;

bool digits_between(std::string_view name, std::string_view prefix, std::string_view suffix) {
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return false;
    std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return std::all_of(middle.begin(), middle.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_section_part(std::string_view n) { return digits_between(n, "Contents/section", ".xml"); }
bool is_master_page_part(std::string_view n) { return digits_between(n, "Contents/masterpage", ".xml"); }
bool is_chart_part(std::string_view n) {
    if (n.size() <= 15 || !n.starts_with("Chart/chart") || !n.ends_with(".xml")) return false;
    return ::drel::hwpx::parse_chart_number(n.substr(11, n.size() - 15)).has_value();
}

bool is_chart_content(const model::BinDataContent& c) {
    return c.extension == "ooxml_chart" && c.bin_data_id > kChartBase;
}

std::string file_extension_lower(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string out;
    for (char c : name.substr(dot + 1)) out += base::ascii_lower(c);
    return out;
}

std::string attr_text(std::string_view name, std::string_view value) { return fmt::format("{}=\"{}\"", name, value); }

// A text in debug form: double quotes, with \" \\ \n \r \t and \u{..} for
// other control characters.
std::string debug_string(std::string_view text) {
    std::string out = "\"";
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = base::decode_utf8(text, pos);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case 0: out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7F)
                    out += fmt::format("\\u{{{:x}}}", static_cast<uint32_t>(c));
                else
                    base::append_utf8(out, c);
        }
    }
    out += '"';
    return out;
}

std::string debug_list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += debug_string(items[i]);
    }
    return out + "]";
}

// Attribute text with the predefined entities and character references
// resolved (a reference that does not resolve stays as written).
std::string unescape_attr(std::string_view v) {
    std::string out;
    size_t i = 0;
    while (i < v.size()) {
        if (v[i] != '&') {
            out += v[i++];
            continue;
        }
        const size_t semi = v.find(';', i);
        if (semi == std::string_view::npos || semi - i > 12) {
            out += v[i++];
            continue;
        }
        std::string_view ref = v.substr(i + 1, semi - i - 1);
        char32_t c = 0;
        if (ref == "amp") c = '&';
        else if (ref == "lt") c = '<';
        else if (ref == "gt") c = '>';
        else if (ref == "quot") c = '"';
        else if (ref == "apos") c = '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
            uint32_t n = 0;
            bool hex = ref[1] == 'x', ok = ref.size() > (hex ? 2u : 1u);
            for (char d : ref.substr(hex ? 2 : 1)) {
                int digit = d >= '0' && d <= '9' ? d - '0'
                            : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                            : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                          : -1;
                if (digit < 0 || n > 0x10FFFF) {
                    ok = false;
                    break;
                }
                n = n * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
            }
            if (ok && n > 0 && n <= 0x10FFFF && !(n >= 0xD800 && n <= 0xDFFF)) c = n;
        }
        if (c == 0) {
            out += v[i++];
            continue;
        }
        base::append_utf8(out, c);
        i = semi + 1;
    }
    return out;
}

// Every value of `name="..."` in the text, in order.
std::vector<std::string_view> attribute_values(std::string_view text, std::string_view name) {
    std::vector<std::string_view> out;
    const std::string needle = fmt::format("{}=\"", name);
    size_t pos = 0;
    while ((pos = text.find(needle, pos)) != std::string_view::npos) {
        const size_t start = pos + needle.size();
        const size_t end = text.find('"', start);
        if (end == std::string_view::npos) break;
        out.push_back(text.substr(start, end - start));
        pos = end + 1;
    }
    return out;
}

class PackageReader {
public:
    explicit PackageReader(platform::ZipArchive& archive) : archive_(archive) {
        archive_.set_inflate_budget(::drel::hwpx::kPackageInflateBudget);
    }

    // An entry as UTF-8 text within the per-part limit, or why not.
    std::expected<std::string, std::string> text(std::string_view name) {
        auto index = archive_.find(name);
        if (!index) return std::unexpected(std::string("no such entry in the archive"));
        if (auto info = archive_.entry_info(*index); info && info->encrypted)
            return std::unexpected(std::string("Password required to decrypt file"));
        auto s = archive_.read_string(*index, ::drel::hwpx::kTextPartLimit);
        if (!s) {
            if (s.error().kind == platform::ZipReadErrorKind::TooLarge)
                return std::unexpected(
                    fmt::format("entry exceeds the {} byte limit", ::drel::hwpx::kTextPartLimit));
            return std::unexpected(s.error().message);
        }
        if (auto bad = ::drel::hwpx::utf8_error(*s)) return std::unexpected(*bad);
        return std::move(*s);
    }

private:
    platform::ZipArchive& archive_;
};

}  // namespace

std::vector<std::string> check_hwpx_package(std::span<const uint8_t> bytes, const model::HwpDocument& doc) {
    std::vector<std::string> problems;
    auto opened = platform::ZipArchive::open_borrowed(bytes);
    if (!opened) return {fmt::format("ZIP 열기 실패: {}", opened.error())};
    platform::ZipArchive& archive = *opened;
    PackageReader reader(archive);
    const std::vector<std::string> names_list = archive.entry_names();
    const std::set<std::string, std::less<>> names(names_list.begin(), names_list.end());

    // First entry: the stored mimetype.
    auto first = archive.entry_info(0);
    if (!first) {
        problems.push_back(fmt::format("첫 엔트리 접근 실패: {}", first.error()));
    } else if (first->encrypted) {
        problems.push_back("첫 엔트리 접근 실패: Password required to decrypt file");
    } else if (const std::string name = archive.entry_name(0); name != "mimetype") {
        problems.push_back(fmt::format("mimetype 이 최초 엔트리가 아님 (첫 엔트리: {})", name));
    } else {
        if (first->method != 0)
            problems.push_back(
                fmt::format("mimetype 압축 방식이 STORED 가 아님: {}", platform::zip_method_name(first->method)));
        auto content = archive.read(size_t{0}, kMimetypeReadLimit);
        if (!content) {
            problems.push_back("mimetype 읽기 실패");
        } else if (std::string_view(reinterpret_cast<const char*>(content->data()), content->size()) != kMimetype) {
            std::string text(reinterpret_cast<const char*>(content->data()), content->size());
            problems.push_back(fmt::format("mimetype 내용 불일치: {}", debug_string(text)));
        }
    }

    for (std::string_view required : {"version.xml", "Contents/header.xml", "Contents/content.hpf",
                                      "Preview/PrvText.txt", "Preview/PrvImage.png", "settings.xml",
                                      "META-INF/container.xml", "META-INF/container.rdf", "META-INF/manifest.xml"})
        if (!names.contains(required)) problems.push_back(fmt::format("필수 엔트리 누락: {}", required));

    const size_t section_count = doc.sections.size();
    for (size_t i = 0; i < section_count; ++i) {
        const std::string name = fmt::format("Contents/section{}.xml", i);
        if (!names.contains(name)) problems.push_back(fmt::format("섹션 엔트리 누락: {} (IR 섹션 {})", name, i));
    }
    const size_t zip_sections = std::count_if(names_list.begin(), names_list.end(),
                                              [](const std::string& n) { return is_section_part(n); });
    if (zip_sections != section_count)
        problems.push_back(fmt::format("섹션 엔트리 수 불일치: zip={} ir={}", zip_sections, section_count));

    // content.hpf: every embedded item it lists is in the archive.
    std::optional<std::string> hpf;
    if (auto t = reader.text("Contents/content.hpf")) {
        hpf = std::move(*t);
        std::string_view text = *hpf;
        const std::string not_embedded = attr_text("isEmbeded", "0");
        size_t pos = 0;
        while (true) {
            const size_t lt = text.find('<', pos);
            if (lt == std::string_view::npos) break;
            const size_t gt = text.find('>', lt);
            if (gt == std::string_view::npos) break;
            std::string_view tag = text.substr(lt + 1, gt - lt - 1);
            pos = gt + 1;
            if (tag.find(not_embedded) != std::string_view::npos) continue;
            const size_t h = tag.find("href=\"");
            if (h == std::string_view::npos) continue;
            const size_t start = h + 6;
            const size_t end = tag.find('"', start);
            std::string_view raw = tag.substr(start, end == std::string_view::npos ? std::string_view::npos
                                                                                      : end - start);
            const std::string href = unescape_attr(raw);
            if (!names.contains(href)) problems.push_back(fmt::format("content.hpf 참조 엔트리 누락: {}", href));
        }
    } else if (names.contains("Contents/content.hpf")) {
        problems.push_back(fmt::format("content.hpf 읽기 실패: {}", t.error()));
    }

    // container.rdf: the header and every section are described.
    if (auto rdf = reader.text("META-INF/container.rdf")) {
        auto has = [&](std::string_view name, std::string_view value) {
            return rdf->find(attr_text(name, value)) != std::string::npos;
        };
        if (!has("rdf:resource", "Contents/header.xml") || !has("rdf:about", "Contents/header.xml"))
            problems.push_back("container.rdf header 참조 누락");
        for (size_t i = 0; i < section_count; ++i) {
            const std::string name = fmt::format("Contents/section{}.xml", i);
            if (!has("rdf:resource", name) || !has("rdf:about", name))
                problems.push_back(fmt::format("container.rdf 섹션 참조 누락: {}", name));
        }
        size_t rdf_sections = 0;
        for (std::string_view v : attribute_values(*rdf, "rdf:resource"))
            if (is_section_part(v)) ++rdf_sections;
        if (rdf_sections != section_count)
            problems.push_back(fmt::format("container.rdf 섹션 참조 수 불일치: rdf={} ir={}", rdf_sections, section_count));
    } else if (names.contains("META-INF/container.rdf")) {
        problems.push_back(fmt::format("container.rdf 읽기 실패: {}", rdf.error()));
    }

    // Master pages.
    size_t master_total = 0;
    for (const auto& s : doc.sections) master_total += s.section_def.master_pages.size();
    const size_t zip_masters = std::count_if(names_list.begin(), names_list.end(),
                                             [](const std::string& n) { return is_master_page_part(n); });
    if (zip_masters != master_total)
        problems.push_back(fmt::format("바탕쪽 엔트리 수 불일치: zip={} ir={}", zip_masters, master_total));
    size_t n = 0;
    std::vector<std::vector<std::string>> section_master_ids(section_count);
    for (size_t s = 0; s < section_count; ++s) {
        for (size_t k = 0; k < doc.sections[s].section_def.master_pages.size(); ++k) {
            const std::string id = fmt::format("masterpage{}", n++);
            const std::string part = fmt::format("Contents/{}.xml", id);
            if (!names.contains(part)) problems.push_back(fmt::format("바탕쪽 엔트리 누락: {}", part));
            if (hpf && (hpf->find(attr_text("id", id)) == std::string::npos ||
                        hpf->find(attr_text("href", part)) == std::string::npos))
                problems.push_back(fmt::format("content.hpf 바탕쪽 manifest 누락: {} -> {}", id, part));
            section_master_ids[s].push_back(id);
        }
    }
    for (size_t s = 0; s < section_count; ++s) {
        if (section_master_ids[s].empty()) continue;
        const std::string part = fmt::format("Contents/section{}.xml", s);
        auto text = reader.text(part);
        if (!text) {
            if (names.contains(part)) problems.push_back(fmt::format("{} 읽기 실패: {}", part, text.error()));
            continue;
        }
        const size_t k = section_master_ids[s].size();
        if (text->find(attr_text("masterPageCnt", std::to_string(k))) == std::string::npos)
            problems.push_back(fmt::format("section{} masterPageCnt 불일치: expected {}", s, k));
        for (const auto& id : section_master_ids[s])
            if (text->find(attr_text("idRef", id)) == std::string::npos)
                problems.push_back(fmt::format("section{} 바탕쪽 idRef 누락: {}", s, id));
    }

    // BinData entries against the document's contents, by count and by
    // extension (as they stand in entry names).
    std::vector<std::string> zip_ext, ir_ext;
    for (const auto& name : names_list)
        if (name.starts_with("BinData/")) zip_ext.push_back(file_extension_lower(name));
    for (const auto& c : doc.bin_data_contents) {
        if (is_chart_content(c)) continue;
        std::string e;
        for (char ch : clean_entry_extension(c.extension)) e += base::ascii_lower(ch);
        ir_ext.push_back(std::move(e));
    }
    if (zip_ext.size() != ir_ext.size()) {
        problems.push_back(fmt::format("BinData 엔트리 수 불일치: zip={} ir={}", zip_ext.size(), ir_ext.size()));
    } else {
        std::sort(zip_ext.begin(), zip_ext.end());
        std::sort(ir_ext.begin(), ir_ext.end());
        if (zip_ext != ir_ext)
            problems.push_back(
                fmt::format("BinData 확장자 멀티셋 불일치: zip={} ir={}", debug_list(zip_ext), debug_list(ir_ext)));
    }

    // Chart parts.
    size_t chart_contents = 0;
    for (const auto& c : doc.bin_data_contents) {
        if (!is_chart_content(c)) continue;
        ++chart_contents;
        const std::string part = fmt::format("Chart/chart{}.xml", c.bin_data_id - kChartBase);
        if (!names.contains(part)) problems.push_back(fmt::format("차트 ZIP 엔트리 누락: {}", part));
    }
    const size_t zip_charts =
        std::count_if(names_list.begin(), names_list.end(), [](const std::string& n) { return is_chart_part(n); });
    if (zip_charts != chart_contents)
        problems.push_back(fmt::format("차트 엔트리 수 불일치: zip={} ir={}", zip_charts, chart_contents));
    for (const auto& name : names_list) {
        if (!is_section_part(name)) continue;
        auto text = reader.text(name);
        if (!text) continue;
        for (std::string_view v : attribute_values(*text, "chartIDRef")) {
            const std::string target = unescape_attr(v);
            if (!names.contains(target))
                problems.push_back(fmt::format("chartIDRef 대상 ZIP 엔트리 부재: {} ({})", target, name));
        }
    }

    // Every XML part is well formed.
    for (const auto& name : names_list) {
        const std::string ext = file_extension_lower(name);
        if (ext != "xml" && ext != "hpf" && ext != "rdf") continue;
        auto text = reader.text(name);
        if (!text) {
            problems.push_back(fmt::format("XML 형식 오류: {}: {}", name, text.error()));
            continue;
        }
        if (auto ok = platform::xml_check_well_formed(*text); !ok)
            problems.push_back(fmt::format("XML 형식 오류: {}: {}", name, ok.error().to_string()));
    }
    return problems;
}

}  // namespace drel::serializer::hwpx
