#include "renderer/pdf/pdf_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "base/number_format.h"
#include "renderer/pdf/pdf_backend.h"
#include "renderer/pdf/pdf_dictionary_keys.h"
#include "renderer/pdf/pdf_page_plan.h"

namespace drel::render {

namespace {

// ---- font family widening ----

void replace_all(std::string& s, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    std::string out;
    size_t pos = 0;
    bool any = false;
    while (true) {
        const size_t hit = s.find(from, pos);
        if (hit == std::string::npos) break;
        if (!any) out.reserve(s.size() + to.size());
        any = true;
        out.append(s, pos, hit - pos);
        out += to;
        pos = hit + from.size();
    }
    if (!any) return;
    out.append(s, pos, std::string::npos);
    s = std::move(out);
}

// ---- textLength ----

struct TagAttr {
    size_t start = 0;  // of the blank before the name
    size_t size = 0;   // blank, name, '=', quoted value
    std::string_view value;
};

// Finds ` name="value"` inside a start tag text.
std::optional<TagAttr> find_attr(std::string_view tag, std::string_view name) {
    size_t pos = 0;
    while (true) {
        const size_t hit = tag.find(name, pos);
        if (hit == std::string_view::npos) return std::nullopt;
        pos = hit + 1;
        if (hit == 0) continue;
        const char before = tag[hit - 1];
        if (before != ' ' && before != '\n' && before != '\t' && before != '\r') continue;
        size_t i = hit + name.size();
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        const char quote = tag[i];
        const size_t close = tag.find(quote, i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        return TagAttr{hit - 1, close + 1 - (hit - 1), tag.substr(i + 1, close - i - 1)};
    }
}

std::optional<double> parse_number(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '+')) s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty()) return std::nullopt;
    double v = 0.0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// ---- drawing through the PDF module ----

// The largest page (in px) whose filters are drawn: 4096 x 4096 px keeps the
// filter surfaces near 100 MB.
constexpr double kFilterPagePixels = 4096.0 * 4096.0;

// Collects the module's message for one call.
struct Message {
    std::string text;
    DrelPdfMessage sink() {
        return DrelPdfMessage{this, [](void* ctx, const char* t) { static_cast<Message*>(ctx)->text = t; }};
    }
    std::string take(std::string_view fallback) {
        return text.empty() ? std::string(fallback) : std::move(text);
    }
};

// A parsed SVG document of the module.
class Svg {
public:
    Svg() = default;
    Svg(const DrelPdfBackendApi* api, void* handle) : api_(api), handle_(handle) {}
    Svg(Svg&& o) noexcept : api_(o.api_), handle_(std::exchange(o.handle_, nullptr)) {}
    Svg& operator=(Svg&& o) noexcept {
        if (this != &o) {
            reset();
            api_ = o.api_;
            handle_ = std::exchange(o.handle_, nullptr);
        }
        return *this;
    }
    Svg(const Svg&) = delete;
    Svg& operator=(const Svg&) = delete;
    ~Svg() { reset(); }
    void* get() const { return handle_; }

private:
    void reset() {
        if (handle_ != nullptr) api_->svg_free(handle_);
        handle_ = nullptr;
    }
    const DrelPdfBackendApi* api_ = nullptr;
    void* handle_ = nullptr;
};

std::expected<Svg, std::string> parse_svg(const DrelPdfBackendApi* api, std::string_view svg) {
    Message m;
    void* h = api->svg_parse(svg.data(), svg.size(), m.sink());
    if (h == nullptr) return std::unexpected(m.take("알 수 없는 오류"));
    return Svg(api, h);
}

struct ParsedPage {
    Svg handle;
    double width = 0.0;   // px
    double height = 0.0;  // px
    // Texts drawn apart from the SVG renderer; without a plan the document
    // is drawn whole.
    std::optional<PdfPagePlan> plan;
};

// Parses the page to be drawn: the planned document when the page has a
// plan, else the page as it is.
std::expected<ParsedPage, std::string> parse_drawing(const DrelPdfBackendApi* api, const std::string& text) {
    ParsedPage page;
    page.plan = plan_pdf_page(text);
    auto handle = parse_svg(api, page.plan ? page.plan->svg : text);
    if (!handle && page.plan) {
        // Should the planned document not parse, the page itself decides.
        page.plan.reset();
        handle = parse_svg(api, text);
    }
    if (!handle) return std::unexpected(handle.error());
    double w = 0.0, h = 0.0;
    if (api->svg_size(handle->get(), &w, &h) == 0) return std::unexpected(std::string("페이지 크기를 알 수 없습니다"));
    page.handle = std::move(*handle);
    page.width = w;
    page.height = h;
    return page;
}

// Parses a page and gives its textLength texts their length.
std::expected<ParsedPage, std::string> parse_page(const DrelPdfBackendApi* api, std::string_view page_svg) {
    std::string text = add_pdf_font_fallbacks(page_svg);
    std::vector<TextLengthEntry> entries = mark_text_lengths(text);
    auto page = parse_drawing(api, text);
    if (!page) return page;
    const double w = page->width, h = page->height;
    // librsvg draws a filter into image surfaces as large as the page: on a
    // huge page the images are drawn without their colour effects instead.
    bool changed = w * h > kFilterPagePixels && drop_svg_filters(text, entries) > 0;
    if (changed) {
        auto again = parse_drawing(api, text);
        if (!again) return again;
        page = std::move(again);
    }
    if (!entries.empty()) {
        // The measured texts carry an id, so they are never drawn apart and
        // are found in the planned document as well.
        std::vector<double> widths;
        widths.reserve(entries.size());
        for (const TextLengthEntry& e : entries) {
            const std::string id = "#" + e.id;
            widths.push_back(api->svg_element_width(page->handle.get(), id.c_str(), w, h));
        }
        apply_text_lengths(text, entries, widths);
        // Should the adjusted text not parse, the page is drawn as it was.
        if (auto adjusted = parse_drawing(api, text)) page = std::move(adjusted);
    }
    page->width = w;
    page->height = h;
    return page;
}

// The plan's steps in the module's terms; the texts, pictures and clips stay
// in the plan.
struct PlanSteps {
    std::vector<DrelPdfText> texts;
    std::vector<DrelPdfImage> images;
    std::vector<std::vector<DrelPdfClip>> clips;
    std::vector<DrelPdfStep> steps;
};

PlanSteps plan_steps(const PdfPagePlan& plan) {
    PlanSteps out;
    out.clips.reserve(plan.clips.size());
    for (const auto& chain : plan.clips) {
        auto& c = out.clips.emplace_back();
        for (const PdfClipRect& r : chain) c.push_back(DrelPdfClip{r.x, r.y, r.width, r.height});
    }
    out.texts.reserve(plan.texts.size());
    for (const PdfTextRun& t : plan.texts) {
        const auto& chain = out.clips[t.clip];
        out.texts.push_back(DrelPdfText{t.family.c_str(), t.text.data(), t.text.size(), t.size, t.weight, t.style, t.x,
                                        t.y, t.x_scale, t.transformed ? 1 : 0, t.red / 255.0, t.green / 255.0,
                                        t.blue / 255.0, chain.data(), chain.size()});
    }
    out.images.reserve(plan.images.size());
    for (const PdfImage& i : plan.images) {
        const auto& chain = out.clips[i.clip];
        const DrelPdfClip view{i.view.x, i.view.y, i.view.width, i.view.height};
        const DrelPdfClip view_box{i.view_box.x, i.view_box.y, i.view_box.width, i.view_box.height};
        out.images.push_back(DrelPdfImage{i.mime.c_str(), i.bytes.data(), i.bytes.size(), i.x, i.y, i.width, i.height,
                                          i.in_view ? 1 : 0, view, view_box, chain.data(), chain.size()});
    }
    out.steps.reserve(plan.steps.size());
    for (const PdfPageStep& s : plan.steps) {
        switch (s.kind) {
            case PdfPageStep::Kind::Part:
                out.steps.push_back(DrelPdfStep{plan.parts[s.index].c_str(), nullptr, nullptr});
                break;
            case PdfPageStep::Kind::Text: out.steps.push_back(DrelPdfStep{nullptr, &out.texts[s.index], nullptr}); break;
            case PdfPageStep::Kind::Image:
                out.steps.push_back(DrelPdfStep{nullptr, nullptr, &out.images[s.index]});
                break;
        }
    }
    return out;
}

int append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return 1;
}

constexpr double kPointsPerPixel = 0.75;  // 72 pt per 96 px
constexpr float kMaxPagePoints = 14400.0f;

// Names drel as the producer in the information dictionary that cairo wrote
// (it always names itself). The new string is padded with blanks to the old
// length, so every byte offset of the cross-reference table stays right.
void set_producer(std::vector<uint8_t>& pdf) {
    constexpr std::string_view key = "/Producer (";
    constexpr std::string_view name = "(drel)";
    const std::string_view text(reinterpret_cast<const char*>(pdf.data()), pdf.size());
    const size_t hit = text.rfind(key);
    if (hit == std::string_view::npos) return;
    const size_t open = hit + key.size() - 1;
    int depth = 0;
    size_t close = std::string_view::npos;
    for (size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            ++i;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            close = i;
            break;
        }
    }
    if (close == std::string_view::npos || close + 1 - open < name.size()) return;
    std::fill(pdf.begin() + static_cast<ptrdiff_t>(open), pdf.begin() + static_cast<ptrdiff_t>(close + 1), ' ');
    std::copy(name.begin(), name.end(), pdf.begin() + static_cast<ptrdiff_t>(open));
}

// Draws the pages onto one PDF surface. `single` selects the messages of a
// one-page conversion.
std::expected<std::vector<uint8_t>, PdfExportError> draw_pages(std::span<const std::string> pages,
                                                               std::span<const std::filesystem::path> font_paths,
                                                               std::span<const FontFileBytes> embedded_fonts,
                                                               bool single) {
    using Kind = PdfExportError::Kind;
    const Kind convert_kind = single ? Kind::PdfConvert : Kind::PageConvert;
    auto api_or = pdf_backend();
    if (!api_or) return std::unexpected(PdfExportError{Kind::ModuleMissing, api_or.error()});
    const DrelPdfBackendApi* api = *api_or;
    const PdfFontDatabase fonts = build_pdf_font_database(font_paths, embedded_fonts);

    std::vector<uint8_t> bytes;
    Message m;
    void* pdf = api->pdf_open(append_bytes, &bytes, "drel", m.sink());
    if (pdf == nullptr) return std::unexpected(PdfExportError{Kind::PdfConvert, m.take("알 수 없는 오류")});
    struct Discard {
        const DrelPdfBackendApi* api;
        void*& pdf;
        ~Discard() {
            if (pdf != nullptr) api->pdf_discard(pdf);
        }
    } discard{api, pdf};

    // All pages are read first and their texts laid out, so the fonts can be
    // cut down to the glyphs the document draws before the first page is
    // drawn. A page that cannot be read ends the export after the pages
    // before it, as when each page is drawn as soon as it is read.
    struct ReadPage {
        ParsedPage page;
        float width_pt = 0.0f;
        float height_pt = 0.0f;
    };
    std::vector<ReadPage> read;
    read.reserve(pages.size());
    std::optional<PdfExportError> unreadable;
    for (const std::string& svg : pages) {
        auto page = parse_page(api, svg);
        if (!page) {
            unreadable = PdfExportError{Kind::SvgParse, page.error()};
            break;
        }
        // The page box holds whole pixels: an A4 page of 793.71 x 1122.51 px
        // becomes 595.5 x 842.25 pt. The drawing keeps its exact scale.
        const float pw = static_cast<float>(std::ceil(page->width - 1e-6) * kPointsPerPixel);
        const float ph = static_cast<float>(std::ceil(page->height - 1e-6) * kPointsPerPixel);
        // A page without an area has no PDF page box: the SVG is unusable. So
        // is a page beyond 14400 pt (200 in), the largest page box PDF
        // readers take; far larger ones also overflow cairo's fixed-point
        // coordinates, which aborts the drawing.
        if (!(pw > 0.0f) || !(ph > 0.0f) || !(pw <= kMaxPagePoints) || !(ph <= kMaxPagePoints)) {
            unreadable = PdfExportError{
                Kind::SvgParse, fmt::format("페이지 크기가 올바르지 않습니다 ({} x {})", base::format_f64(page->width),
                                          base::format_f64(page->height))};
            break;
        }
        read.push_back(ReadPage{std::move(*page), pw, ph});
    }
    std::vector<std::optional<PlanSteps>> steps(read.size());
    for (size_t i = 0; i < read.size(); ++i) {
        if (!read[i].page.plan) continue;
        steps[i] = plan_steps(*read[i].page.plan);
        api->pdf_lay_out(pdf, kPointsPerPixel, steps[i]->texts.data(), steps[i]->texts.size());
    }
    for (size_t i = 0; i < read.size(); ++i) {
        const ParsedPage& page = read[i].page;
        const float pw = read[i].width_pt, ph = read[i].height_pt;
        int drawn = 0;
        if (steps[i]) {
            drawn = api->pdf_page_steps(pdf, page.handle.get(), pw, ph, kPointsPerPixel, page.width, page.height,
                                        steps[i]->steps.data(), steps[i]->steps.size(), m.sink());
        } else {
            drawn = api->pdf_page(pdf, page.handle.get(), pw, ph, kPointsPerPixel, page.width, page.height, m.sink());
        }
        if (drawn == 0) {
            return std::unexpected(PdfExportError{convert_kind, m.take("그리기 실패")});
        }
    }
    if (unreadable) return std::unexpected(std::move(*unreadable));
    const int finished = api->pdf_finish(std::exchange(pdf, nullptr), m.sink());
    if (finished == 0) return std::unexpected(PdfExportError{Kind::PdfConvert, m.take("알 수 없는 오류")});
    set_producer(bytes);
    // cairo names an image once per use in a page's resources when the same
    // picture is drawn more than once; each name may appear only once.
    blank_repeated_dictionary_keys(bytes);
    return bytes;
}

}  // namespace

std::string format_pdf_export_error(const PdfExportError& e) {
    switch (e.kind) {
        case PdfExportError::Kind::NoPages: return "페이지가 없습니다";
        case PdfExportError::Kind::SvgParse: return fmt::format("SVG 파싱 실패: {}", e.detail);
        case PdfExportError::Kind::PageConvert: return fmt::format("SVG→chunk 변환 실패: {}", e.detail);
        case PdfExportError::Kind::PdfConvert: return fmt::format("PDF 변환 실패: {}", e.detail);
        case PdfExportError::Kind::ModuleMissing: return e.detail;
    }
    return e.detail;
}

std::string add_pdf_font_fallbacks(std::string_view svg) {
    std::string s(svg);
    replace_all(s, "font-family=\"휴먼명조\"",
                "font-family=\"휴먼명조, 바탕, Batang, AppleMyungjo, Noto Serif CJK KR, NanumMyeongjo, Noto Serif KR, "
                "serif\"");
    replace_all(s, "font-family=\"HCI Poppy\"",
                "font-family=\"HCI Poppy, 맑은 고딕, Malgun Gothic, Noto Sans CJK KR, NanumGothic, Noto Sans KR, "
                "sans-serif\"");
    if (s.find("Noto Serif CJK KR") == std::string::npos) {
        replace_all(s, ",serif\"", ",'Noto Serif CJK KR','NanumMyeongjo','Noto Serif KR',serif\"");
    }
    if (s.find("Noto Sans CJK KR") == std::string::npos) {
        replace_all(s, ",sans-serif\"", ",'Noto Sans CJK KR','NanumGothic','Noto Sans KR',sans-serif\"");
    }
    if (s.find("NanumGothicCoding") == std::string::npos) {
        replace_all(s, ",monospace\"", ",'NanumGothicCoding','Noto Sans Mono CJK KR','Noto Sans Mono',monospace\"");
    }
    return s;
}

size_t drop_svg_filters(std::string& svg, std::span<TextLengthEntry> entries) {
    constexpr std::string_view attr = " filter=\"url(";
    std::vector<std::pair<size_t, size_t>> removed;  // start and end in the old text
    for (size_t pos = 0;;) {
        const size_t hit = svg.find(attr, pos);
        if (hit == std::string::npos) break;
        const size_t close = svg.find('"', hit + attr.size());
        if (close == std::string::npos) break;
        removed.emplace_back(hit, close + 1);
        pos = close + 1;
    }
    if (removed.empty()) return 0;
    // Entries behind a removed attribute move forward with the text.
    for (TextLengthEntry& e : entries) {
        size_t shift = 0;
        for (const auto& [b, end] : removed) {
            if (end <= e.offset) shift += end - b;
        }
        e.offset -= shift;
    }
    std::string out;
    out.reserve(svg.size());
    size_t pos = 0;
    for (const auto& [b, end] : removed) {
        out.append(svg, pos, b - pos);
        pos = end;
    }
    out.append(svg, pos, std::string::npos);
    svg = std::move(out);
    return removed.size();
}

std::vector<TextLengthEntry> mark_text_lengths(std::string& svg) {
    std::vector<TextLengthEntry> entries;
    size_t pos = 0;
    while (true) {
        const size_t open = svg.find("<text", pos);
        if (open == std::string::npos) break;
        pos = open + 5;
        if (pos >= svg.size() || (svg[pos] != ' ' && svg[pos] != '\n' && svg[pos] != '\t' && svg[pos] != '\r')) {
            continue;
        }
        const size_t close = svg.find('>', pos);
        if (close == std::string::npos) break;
        const std::string_view tag(svg.data() + open, close - open);
        const auto length_attr = find_attr(tag, "textLength");
        if (!length_attr) continue;
        if (find_attr(tag, "id") || find_attr(tag, "transform")) continue;
        const auto x_attr = find_attr(tag, "x");
        const auto y_attr = find_attr(tag, "y");
        const auto length = parse_number(length_attr->value);
        const auto x = x_attr ? parse_number(x_attr->value) : std::optional<double>(0.0);
        const auto y = y_attr ? parse_number(y_attr->value) : std::optional<double>(0.0);
        if (!length || !x || !y || !(*length > 0.0)) continue;
        TextLengthEntry e;
        e.id = fmt::format("drel-tl-{}", entries.size());
        e.length = *length;
        e.x = *x;
        e.y = *y;
        const std::string id_attr = fmt::format(" id=\"{}\"", e.id);
        svg.insert(open + 5, id_attr);
        e.offset = open + length_attr->start + id_attr.size();
        e.attr_size = length_attr->size;
        entries.push_back(std::move(e));
        pos = close + id_attr.size();
    }
    return entries;
}

void apply_text_lengths(std::string& svg, std::span<const TextLengthEntry> entries, std::span<const double> widths) {
    for (size_t i = entries.size(); i-- > 0;) {
        if (i >= widths.size()) continue;
        const TextLengthEntry& e = entries[i];
        const double w = widths[i];
        if (!(w > 0.0) || !std::isfinite(w)) continue;
        const double s = e.length / w;
        if (!(s > 0.0) || !(s < 1.0)) continue;
        if (e.offset > svg.size() || e.attr_size > svg.size() - e.offset) continue;
        const std::string k = base::format_f64(s);
        const std::string transform = fmt::format(" transform=\"matrix({0} 0 0 {0} {1} {2})\"", k,
                                                  base::format_f64(e.x * (1.0 - s)), base::format_f64(e.y * (1.0 - s)));
        svg.replace(e.offset, e.attr_size, transform);
    }
}

std::expected<std::vector<uint8_t>, PdfExportError> export_pdf(std::span<const std::string> pages,
                                                               std::span<const std::filesystem::path> font_paths,
                                                               std::span<const FontFileBytes> embedded_fonts) {
    if (pages.empty()) return std::unexpected(PdfExportError{PdfExportError::Kind::NoPages, {}});
    return draw_pages(pages, font_paths, embedded_fonts, pages.size() == 1);
}

std::expected<std::vector<uint8_t>, PdfExportError> convert_page_svg_to_pdf(
    std::string_view svg, std::span<const std::filesystem::path> font_paths, std::span<const FontFileBytes> embedded_fonts) {
    const std::string page(svg);
    return draw_pages(std::span<const std::string>(&page, 1), font_paths, embedded_fonts, true);
}

}  // namespace drel::render
