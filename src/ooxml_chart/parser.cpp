/*
 * Turns the XML of one chart part into an OoxmlChart in a single forward pass, without building an
 * element tree. The entry function pulls events and feeds them in document order to a ChartReader,
 * whose flags record which elements are open, so a text or attribute is interpreted by its
 * surroundings. A series is collected in one current slot and joins the chart when its element
 * closes; its axis ids follow when its chart group closes. Answers that need the whole part,
 * namely automatic title, bar direction and secondary axis, wait until finish. Lists are charged
 * against a storage budget, and exceeding it ends the read without a result.
 */
#include "ooxml_chart/parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "base/number_parse.h"
#include "base/utf.h"
#include "platform/xml_reader.h"

namespace drel::ooxml_chart {

namespace {

using platform::XmlEvent;
using platform::XmlEventKind;

// The local names the reader acts on; everything else is passed over.
enum class Name : uint8_t {
    Other,
    T,
    V,
    FormatCode,
    Tx,
    Pt,
    Ln,
    Cat,
    Val,
    YVal,
    XVal,
    BubbleSize,
    SpPr,
    SolidFill,
    Title,
    Min,
    Max,
    Ser,
    AxId,
    AxPos,
    CatAx,
    ValAx,
    DateAx,
    SerAx,
    AutoTitleDeleted,
    BarDir,
    Grouping,
    Legend,
    SrgbClr,
    SchemeClr,
    PtCount,
    // Point, label, trend-line and error-bar parts of a series: their colours
    // are not the series colour.
    DPt,
    DLbls,
    Trendline,
    ErrBars,
    // Chart groups.
    BarChart,
    PieChart,
    LineChart,
    AreaChart,
    RadarChart,
    ScatterChart,
    BubbleChart,
    DoughnutChart,
    // 3-D and surface groups, drawn by their 2-D counterparts.
    Bar3DChart,
    Pie3DChart,
    Line3DChart,
    Area3DChart,
    SurfaceChart,
    Surface3DChart,
};

// Matches exactly and with case; callers pass local names, so the namespace prefix plays no part.
// Unlisted names become Other, which the reader ignores.
Name classify(std::string_view n) {
    struct Entry {
        std::string_view text;
        Name name;
    };
    // Grouped by length so a lookup compares few texts.
    static constexpr Entry kNames[] = {
        {"t", Name::T},
        {"v", Name::V},
        {"tx", Name::Tx},
        {"pt", Name::Pt},
        {"ln", Name::Ln},
        {"cat", Name::Cat},
        {"val", Name::Val},
        {"min", Name::Min},
        {"max", Name::Max},
        {"ser", Name::Ser},
        {"dPt", Name::DPt},
        {"yVal", Name::YVal},
        {"xVal", Name::XVal},
        {"spPr", Name::SpPr},
        {"axId", Name::AxId},
        {"title", Name::Title},
        {"axPos", Name::AxPos},
        {"catAx", Name::CatAx},
        {"valAx", Name::ValAx},
        {"serAx", Name::SerAx},
        {"dateAx", Name::DateAx},
        {"dLbls", Name::DLbls},
        {"barDir", Name::BarDir},
        {"legend", Name::Legend},
        {"ptCount", Name::PtCount},
        {"srgbClr", Name::SrgbClr},
        {"errBars", Name::ErrBars},
        {"grouping", Name::Grouping},
        {"barChart", Name::BarChart},
        {"pieChart", Name::PieChart},
        {"solidFill", Name::SolidFill},
        {"schemeClr", Name::SchemeClr},
        {"lineChart", Name::LineChart},
        {"areaChart", Name::AreaChart},
        {"trendline", Name::Trendline},
        {"formatCode", Name::FormatCode},
        {"bubbleSize", Name::BubbleSize},
        {"radarChart", Name::RadarChart},
        {"bar3DChart", Name::Bar3DChart},
        {"pie3DChart", Name::Pie3DChart},
        {"bubbleChart", Name::BubbleChart},
        {"line3DChart", Name::Line3DChart},
        {"area3DChart", Name::Area3DChart},
        {"scatterChart", Name::ScatterChart},
        {"surfaceChart", Name::SurfaceChart},
        {"doughnutChart", Name::DoughnutChart},
        {"surface3DChart", Name::Surface3DChart},
        {"autoTitleDeleted", Name::AutoTitleDeleted},
    };
    // 16 is the length of the longest entry, autoTitleDeleted. A longer name added to the table
    // needs this bound raised, or it would never be found.
    if (n.empty() || n.size() > 16) return Name::Other;
    for (const Entry& e : kNames)
        if (e.text == n) return e.name;
    return Name::Other;
}

// Bar groups are reported as Column for the time being, because barDir is a child element read
// after the group has opened; finish settles the direction. A new group name must be added here as
// well as in the start and end switches, since start dereferences the result unchecked.
std::optional<OoxmlChartKind> group_kind(Name n) {
    switch (n) {
        case Name::BarChart:
        case Name::Bar3DChart: return OoxmlChartKind::Column;
        case Name::PieChart:
        case Name::Pie3DChart: return OoxmlChartKind::Pie;
        case Name::LineChart:
        case Name::Line3DChart:
        // A surface's series are the rows of its grid: seen from the front,
        // each is a line across the categories.
        case Name::SurfaceChart:
        case Name::Surface3DChart: return OoxmlChartKind::Line;
        case Name::AreaChart:
        case Name::Area3DChart: return OoxmlChartKind::Area;
        case Name::RadarChart: return OoxmlChartKind::Radar;
        case Name::ScatterChart: return OoxmlChartKind::Scatter;
        case Name::BubbleChart: return OoxmlChartKind::Bubble;
        case Name::DoughnutChart: return OoxmlChartKind::Doughnut;
        default: return std::nullopt;
    }
}

// A character XML 1.0 allows in a document.
constexpr bool is_xml_char(char32_t c) {
    // The gaps leave out most control characters, the surrogate range and U+FFFE and U+FFFF.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Appends a text event: nothing when it is not valid UTF-8, and without the
// characters XML does not allow.
void append_text(std::string& out, std::string_view text) {
    // Fast path: scans the leading run of ASCII that needs neither UTF-8 checking nor filtering.
    // Text made up entirely of it is appended in one go.
    size_t plain = 0;
    while (plain < text.size()) {
        auto b = static_cast<unsigned char>(text[plain]);
        if (b >= 0x80 || (b < 0x20 && b != '\t' && b != '\n' && b != '\r')) break;
        ++plain;
    }
    if (plain == text.size()) {
        out.append(text);
        return;
    }
    // Validates the whole event before the first append, so a bad byte near the end also keeps the
    // good ASCII prefix out.
    if (!base::is_valid_utf8(text)) return;
    out.append(text.substr(0, plain));
    size_t pos = plain;
    // Decoding moves pos past one character, so at to pos is its byte range. For the bytes a,
    // 0x01, b the prefix a is already copied, 0x01 is skipped and b follows, giving "ab".
    while (pos < text.size()) {
        size_t at = pos;
        char32_t c = base::decode_utf8(text, pos);
        if (is_xml_char(c)) out.append(text.substr(at, pos - at));
    }
}

// Appends what a reference stands for: a predefined entity, or a character
// reference to a character XML allows; nothing otherwise.
void append_reference(std::string& out, std::string_view name) {
    // Numeric references get the same character filter as plain text, so a control character
    // cannot enter by being written as a reference.
    if (!name.empty() && name[0] == '#') {
        auto cp = platform::xml_char_ref_value(name);
        if (cp && is_xml_char(*cp)) base::append_utf8(out, *cp);
        return;
    }
    platform::xml_append_reference(name, out);
}

// The raw value of the unprefixed attribute `name`, when present.
std::optional<std::string_view> raw_attr(const XmlEvent& ev, std::string_view name) {
    auto a = ev.attributes().find(name);
    if (!a) return std::nullopt;
    return a->raw_value;
}

// A point index or count: unsigned decimal, missing or bad as 0, clamped.
size_t point_number(std::optional<std::string_view> text) {
    // The clamp keeps every later use in range: point_ + 1 cannot overflow, and point_ / 64 stays
    // inside missing_. Indices above the limit all land on the last slot.
    if (!text) return 0;
    auto v = base::parse_decimal_u64(*text);
    if (!v) return 0;
    return static_cast<size_t>(std::min(*v, kMaxChartPointIndex));
}

// Infinities and NaN are refused like unreadable text, so the numbers kept in the chart are
// finite.
std::optional<double> finite_number(std::string_view text) {
    auto v = base::parse_f64(text);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts surrounding white space and leading # signs, then exactly six hex digits. "#4472C4"
// gives 0x4472C4, while the short form "FFF" is refused for its length.
std::optional<uint32_t> srgb_colour(std::string_view raw) {
    std::string_view s = base::trim_unicode_white_space(raw);
    while (!s.empty() && s.front() == '#') s.remove_prefix(1);
    if (s.size() != 6) return std::nullopt;
    uint32_t rgb = 0;
    for (char c : s) {
        int d = hex_digit(c);
        if (d < 0) return std::nullopt;
        rgb = rgb << 4 | static_cast<uint32_t>(d);
    }
    return rgb;
}

// The theme colours a chart part names, fixed: the six accents are also the
// first six colours of the renderer's series palette, in that order.
std::optional<uint32_t> scheme_colour(std::string_view name) {
    // Names are compared exactly. An unlisted name gives no colour, and colour_candidate then
    // leaves the series open for a later one.
    static constexpr std::pair<std::string_view, uint32_t> kScheme[] = {
        {"accent1", 0x70AD47}, {"accent2", 0x4472C4}, {"accent3", 0xED7D31}, {"accent4", 0xFFC000},
        {"accent5", 0x5B9BD5}, {"accent6", 0xA5A5A5}, {"dk1", 0x000000},     {"tx1", 0x000000},
        {"lt1", 0xFFFFFF},     {"bg1", 0xFFFFFF},     {"dk2", 0x44546A},     {"tx2", 0x44546A},
        {"lt2", 0xE7E6E6},     {"bg2", 0xE7E6E6},
    };
    for (const auto& [n, rgb] : kScheme)
        if (n == name) return rgb;
    return std::nullopt;
}

// The place in the chart that a title being read belongs to; title_text maps it to the field.
enum class TitleTarget : uint8_t { Chart, CategoryAxis, ValueAxis, SeriesAxis };
// Unset ends up drawn as Column, see finish.
enum class BarDirection : uint8_t { Unset, Bar, Column };

// One bit for each index from 0 to the limit: the 1 counts index 0 and the 63 rounds up to whole
// words. A limit of 100 would give 164 / 64 = 2 words, or 128 bits.
constexpr size_t kMissingWords = (kMaxChartPointIndex + 1 + 63) / 64;

// One instance reads one part: nothing resets its state between parts, and finish moves the chart
// out. Once handle has returned false, the caller must stop and not call finish.
class ChartReader {
public:
    // False when the part needs more than the storage budget.
    bool handle(const XmlEvent& ev) {
        switch (ev.kind) {
            case XmlEventKind::Start: start(ev); break;
            case XmlEventKind::End: end(classify(ev.local_name())); break;
            // An empty element runs both halves, so its flags and counters are closed again and
            // its end actions still happen; an empty ser, for instance, still adds a series.
            case XmlEventKind::Empty: {
                Name n = classify(ev.local_name());
                if (n != Name::Other) {
                    start(ev, n);
                    end(n);
                }
                break;
            }
            // Text and references go into the same buffer in the order they arrive, so a value
            // split around an entity is joined again. Outside t, v and formatCode they are
            // dropped.
            case XmlEventKind::Text:
                if (in_value_text_ || in_rich_text_) append_text(text_, ev.content);
                break;
            case XmlEventKind::Ref:
                if (in_value_text_ || in_rich_text_) append_reference(text_, ev.name);
                break;
            default: break;
        }
        return !over_budget_;
    }

    std::optional<OoxmlChart> finish();

private:
    void start(const XmlEvent& ev) {
        Name n = classify(ev.local_name());
        if (n != Name::Other) start(ev, n);
    }
    void start(const XmlEvent& ev, Name n);
    void end(Name n);

    // A unit is roughly one list slot, one series or eight bytes of a copied axis id. Units are
    // not given back when a list shrinks, and over_budget_ stays set once raised.
    void charge(uint64_t units) {
        used_ += units;
        if (used_ > kChartStorageBudget) over_budget_ = true;
    }
    // Charges before it allocates, so a huge index in a small file cannot force a large
    // allocation. When the budget runs out the list keeps its old size: callers must check
    // over_budget_ before indexing. New slots hold zero or an empty string.
    template <typename T>
    void grow_to(std::vector<T>& list, size_t size) {
        if (size <= list.size()) return;
        charge(size - list.size());
        if (over_budget_) return;
        list.resize(size);
    }
    // Unlike grow_to this can also shorten the list, which drops values past a smaller declared
    // count.
    void resize_to(std::vector<double>& list, size_t size) {
        if (size > list.size()) grow_to(list, size);
        else list.resize(size);
    }

    void store_value(double v);
    void count_points(size_t n);
    void colour_candidate(std::optional<uint32_t> rgb);
    void begin_series();
    void clear_missing();
    void begin_group(OoxmlChartKind kind);
    void end_group();
    // Gives the field itself, present or not, so callers can test, append to or fill it. The
    // answer changes with title_target_, so it is right only while the element that set the target
    // is open.
    std::optional<std::string>& title_text() {
        switch (title_target_) {
            case TitleTarget::Chart: return chart_.title;
            case TitleTarget::CategoryAxis: return chart_.category_axis_title;
            case TitleTarget::ValueAxis: return chart_.value_axis_title;
            case TitleTarget::SeriesAxis: break;
        }
        return chart_.series_axis_title;
    }

    OoxmlChart chart_;
    // Shared by t, v and formatCode. Each of them clears it when it opens and takes its content
    // when it closes.
    std::string text_;
    bool in_tx_ = false, in_cat_ = false, in_val_ = false, in_x_val_ = false, in_bubble_size_ = false;
    bool in_title_ = false, in_value_text_ = false, in_rich_text_ = false, in_shape_props_ = false;
    bool in_solid_fill_ = false, in_line_ = false, in_val_ax_ = false;
    // The chart's own `title` element was met, and `autoTitleDeleted` said
    // whether the automatic title is off (absent when not given).
    bool chart_title_element_ = false;
    bool title_taken_ = false;  // the open title's place had a title already
    std::optional<bool> auto_title_deleted_;
    // Open point, label, trend-line and error-bar elements.
    size_t in_series_part_ = 0;
    // Chart whenever no axis is open; each axis element sets it at its start and restores it at
    // its end.
    TitleTarget title_target_ = TitleTarget::Chart;
    BarDirection bar_direction_ = BarDirection::Unset;
    std::optional<OoxmlChartKind> group_;
    // Gathered here because the axId elements of a group may follow its series, which by then have
    // already moved into the chart.
    std::vector<std::string> group_axis_ids_;
    // Series from this index on belong to the open group.
    size_t group_first_series_ = 0;
    size_t point_ = 0;
    // Holds a value only between the start and end of ser, which is also how a v inside a series
    // is told from one in a title.
    std::optional<OoxmlChartSeries> current_;
    // Counted points of the current series still without a value: bits below
    // missing_limit_ (the last point count).
    std::array<uint64_t, kMissingWords> missing_{};
    size_t missing_limit_ = 0;
    // Kept until the axis closes, so the order of axId and axPos does not matter.
    std::optional<std::string> val_ax_id_, val_ax_pos_;
    std::map<std::string, std::string> axis_positions_;  // byte order of the id
    uint64_t used_ = 0;
    bool over_budget_ = false;
};

void ChartReader::start(const XmlEvent& ev, Name n) {
    switch (n) {
        case Name::T:
            in_rich_text_ = true;
            text_.clear();
            break;
        case Name::V:
        case Name::FormatCode:
            in_value_text_ = true;
            text_.clear();
            break;
        case Name::Tx: in_tx_ = true; break;
        // Stays in force until the next pt, so the v inside this point knows its slot. A pt
        // without idx writes to slot 0.
        case Name::Pt: point_ = point_number(raw_attr(ev, "idx")); break;
        case Name::Ln: in_line_ = true; break;
        case Name::Cat: in_cat_ = true; break;
        case Name::Val:
        case Name::YVal: in_val_ = true; break;
        case Name::XVal: in_x_val_ = true; break;
        case Name::BubbleSize: in_bubble_size_ = true; break;
        case Name::SpPr: in_shape_props_ = true; break;
        case Name::SolidFill: in_solid_fill_ = true; break;
        case Name::Title:
            in_title_ = true;
            // A second title for the same place (a date axis beside the
            // category axis) leaves the first as it is.
            title_taken_ = title_text().has_value();
            // Set even if the title turns out to have no text, which is what lets finish supply
            // the automatic one. Axis titles do not count.
            if (title_target_ == TitleTarget::Chart) chart_title_element_ = true;
            break;
        case Name::AutoTitleDeleted: {
            // An element without a value is true; "0" and "false" turn it off.
            const std::string_view v = base::trim_unicode_white_space(raw_attr(ev, "val").value_or("true"));
            // Any given value other than "0" and "false" counts as true, unknown words included.
            auto_title_deleted_ = !(v == "0" || v == "false");
            break;
        }
        case Name::Min:
        case Name::Max: {
            // Category, date and series axes have bounds of their own, which must not limit the
            // value range. Each bound read replaces the one before, and a missing or unreadable
            // val leaves it unset.
            if (!in_val_ax_) break;
            auto raw = raw_attr(ev, "val");
            std::optional<double> v = raw ? finite_number(*raw) : std::nullopt;
            (n == Name::Min ? chart_.value_min : chart_.value_max) = v;
            break;
        }
        case Name::Ser: begin_series(); break;
        case Name::AxId: {
            auto raw = raw_attr(ev, "val");
            if (!raw) break;
            // The same element name serves two purposes: inside valAx it is the axis' own id,
            // inside a chart group a reference to an axis. Both go through the same conversion, so
            // equal ids still compare equal in finish.
            if (in_val_ax_) val_ax_id_ = base::utf8_lossy(*raw);
            else if (group_) group_axis_ids_.push_back(base::utf8_lossy(*raw));
            break;
        }
        case Name::AxPos: {
            auto raw = raw_attr(ev, "val");
            if (!in_val_ax_ || !raw) break;
            val_ax_pos_ = base::utf8_lossy(*raw);
            // Scatter and bubble charts have two value axes, and the one at the bottom or top is
            // the horizontal one, so its title is stored as the category axis title. This relies
            // on the chart group coming before the axes and axPos before title.
            if ((chart_.kind == OoxmlChartKind::Scatter || chart_.kind == OoxmlChartKind::Bubble) &&
                (*raw == "b" || *raw == "t"))
                title_target_ = TitleTarget::CategoryAxis;
            break;
        }
        case Name::CatAx:
        case Name::DateAx: title_target_ = TitleTarget::CategoryAxis; break;
        case Name::SerAx: title_target_ = TitleTarget::SeriesAxis; break;
        case Name::ValAx:
            in_val_ax_ = true;
            title_target_ = TitleTarget::ValueAxis;
            // Forgets the previous axis, so that one lacking an id or position cannot borrow its
            // neighbour's.
            val_ax_id_.reset();
            val_ax_pos_.reset();
            break;
        case Name::BarDir: {
            auto raw = raw_attr(ev, "val");
            if (!raw) break;
            bar_direction_ = *raw == "bar" ? BarDirection::Bar
                             : *raw == "col" ? BarDirection::Column
                                             : BarDirection::Unset;
            break;
        }
        case Name::Grouping: chart_.stacked = raw_attr(ev, "val") == std::string_view("stacked"); break;
        case Name::Legend: chart_.legend_absent = false; break;
        case Name::SrgbClr: {
            auto raw = raw_attr(ev, "val");
            colour_candidate(raw ? srgb_colour(*raw) : std::nullopt);
            break;
        }
        case Name::SchemeClr: {
            auto raw = raw_attr(ev, "val");
            colour_candidate(raw ? scheme_colour(*raw) : std::nullopt);
            break;
        }
        case Name::PtCount: count_points(point_number(raw_attr(ev, "val"))); break;
        case Name::DPt:
        case Name::DLbls:
        case Name::Trendline:
        case Name::ErrBars: ++in_series_part_; break;
        // In a combined chart, bar and pie groups always take over the chart's kind, while the
        // groups below only fill it when none is set. Line then bar gives Column, and bar then
        // line stays Column.
        case Name::BarChart:
        case Name::PieChart:
        case Name::Bar3DChart:
        case Name::Pie3DChart:
            chart_.kind = *group_kind(n);
            begin_group(*group_kind(n));
            break;
        case Name::LineChart:
        case Name::AreaChart:
        case Name::RadarChart:
        case Name::ScatterChart:
        case Name::BubbleChart:
        case Name::DoughnutChart:
        case Name::Line3DChart:
        case Name::Area3DChart:
        case Name::SurfaceChart:
        case Name::Surface3DChart:
            if (chart_.kind == OoxmlChartKind::Unsupported) chart_.kind = *group_kind(n);
            begin_group(*group_kind(n));
            break;
        case Name::Other: break;
    }
}

void ChartReader::end(Name n) {
    switch (n) {
        case Name::T: {
            in_rich_text_ = false;
            std::string text = std::move(text_);
            // A moved-from string has unspecified content, so it is cleared explicitly. The same
            // holds in the v and formatCode cases.
            text_.clear();
            if (!in_title_ || title_taken_ || text.empty()) break;
            std::optional<std::string>& target = title_text();
            // A title is often split into runs with different formatting; "Sales " and "2024"
            // become "Sales 2024".
            if (target) target->append(text);
            else target = std::move(text);
            break;
        }
        case Name::V: {
            in_value_text_ = false;
            std::string text = std::move(text_);
            text_.clear();
            if (!current_) {
                // A title given as a cell reference: its cached text, the
                // first one, unless runs of text gave it already.
                std::optional<std::string>& target = title_text();
                if (in_title_ && !title_taken_ && in_tx_ && !text.empty() && !target) target = std::move(text);
                break;
            }
            // The first non-empty text wins, so a name taken from several cells keeps only the
            // first of them.
            if (in_tx_) {
                if (current_->name.empty()) current_->name = std::move(text);
            } else if (!in_cat_ && (in_val_ || in_x_val_ || in_bubble_size_)) {
                // Text that is not a finite number is skipped without storing 0, so a counted
                // point keeps its missing bit.
                if (auto v = finite_number(base::trim_unicode_white_space(text))) store_value(*v);
            } else if (in_cat_ && chart_.series.empty()) {
                // The series list stays empty until the first ser closes, so only that series
                // supplies categories. Points may skip indices: a lone label at index 3 makes a
                // list of four, the first three empty.
                grow_to(chart_.categories, point_ + 1);
                if (!over_budget_) chart_.categories[point_] = std::move(text);
            }
            break;
        }
        case Name::FormatCode: {
            in_value_text_ = false;
            std::string text = std::move(text_);
            text_.clear();
            if (!text.empty() && current_ && !current_->format_code) current_->format_code = std::move(text);
            break;
        }
        case Name::Tx: in_tx_ = false; break;
        case Name::Ln: in_line_ = false; break;
        case Name::Cat: in_cat_ = false; break;
        case Name::Val:
        case Name::YVal: in_val_ = false; break;
        case Name::XVal: in_x_val_ = false; break;
        case Name::BubbleSize: in_bubble_size_ = false; break;
        case Name::SpPr: in_shape_props_ = false; break;
        case Name::SolidFill: in_solid_fill_ = false; break;
        case Name::Title:
            in_title_ = false;
            title_taken_ = false;
            break;
        case Name::Ser:
            if (current_) {
                // Visits the set bits from lowest to highest, which makes missing_points
                // ascending; bits &= bits - 1 removes the bit just handled. Bit 5 of word 1 stands
                // for point 64 + 5 = 69.
                for (size_t w = 0; w * 64 < missing_limit_; ++w)
                    for (uint64_t bits = missing_[w]; bits; bits &= bits - 1)
                        current_->missing_points.push_back(static_cast<uint32_t>(w * 64 + std::countr_zero(bits)));
                chart_.series.push_back(std::move(*current_));
                current_.reset();
                clear_missing();
            }
            break;
        case Name::CatAx:
        case Name::DateAx:
        case Name::SerAx: title_target_ = TitleTarget::Chart; break;
        case Name::ValAx:
            in_val_ax_ = false;
            title_target_ = TitleTarget::Chart;
            // An axis without both an id and a position takes no part in choosing the secondary
            // axis.
            if (val_ax_id_ && val_ax_pos_) axis_positions_[*val_ax_id_] = std::move(*val_ax_pos_);
            val_ax_id_.reset();
            val_ax_pos_.reset();
            break;
        case Name::DPt:
        case Name::DLbls:
        case Name::Trendline:
        case Name::ErrBars:
            // Guards the unsigned counter: going below zero would wrap to a huge number and block
            // every later series colour.
            if (in_series_part_ > 0) --in_series_part_;
            break;
        case Name::BarChart:
        case Name::PieChart:
        case Name::LineChart:
        case Name::AreaChart:
        case Name::RadarChart:
        case Name::ScatterChart:
        case Name::BubbleChart:
        case Name::DoughnutChart:
        case Name::Bar3DChart:
        case Name::Pie3DChart:
        case Name::Line3DChart:
        case Name::Area3DChart:
        case Name::SurfaceChart:
        case Name::Surface3DChart: end_group(); break;
        default: break;
    }
}

void ChartReader::begin_series() {
    // A flat charge, so that a part full of empty series also reaches the budget.
    charge(1);
    current_.emplace();
    current_->kind = group_.value_or(OoxmlChartKind::Unsupported);
    clear_missing();
}

// Clears only the words below the old limit, since no bits are set above it. The limit must
// therefore be reset last: with 130 points, (130 + 63) / 64 = 3 words are wiped.
void ChartReader::clear_missing() {
    std::fill_n(missing_.begin(), (missing_limit_ + 63) / 64, 0);
    missing_limit_ = 0;
}

// Needs an open series and one of the three value flags set. A point past the declared count still
// enlarges the list, and clearing its bit then changes nothing.
void ChartReader::store_value(double v) {
    std::vector<double>& list = in_val_ ? current_->values : in_x_val_ ? current_->x_values : current_->bubble_sizes;
    grow_to(list, point_ + 1);
    if (over_budget_) return;
    list[point_] = v;
    // Only val and yVal track missing points. Index 70 is bit 6 of word 1.
    if (in_val_) missing_[point_ / 64] &= ~(uint64_t{1} << (point_ % 64));
}

void ChartReader::count_points(size_t n) {
    // Counts inside tx or cat are ignored; the category list grows with its points instead.
    if (!current_ || !(in_val_ || in_x_val_ || in_bubble_size_)) return;
    if (in_val_) {
        resize_to(current_->values, n);
        if (over_budget_) return;
        // Wipes the bits of an earlier, perhaps larger count before the new ones are set. All
        // counted points start out as missing and store_value clears them one by one, so ptCount
        // has to come before the points.
        clear_missing();
        std::fill_n(missing_.begin(), n / 64, ~uint64_t{0});
        // Sets the low bits of the last, partly used word. For n = 70, word 0 is all ones and word
        // 1 gets (1 << 6) - 1 = 63, which covers points 64 to 69.
        if (n % 64) missing_[n / 64] = (uint64_t{1} << (n % 64)) - 1;
        missing_limit_ = n;
    } else {
        resize_to(in_x_val_ ? current_->x_values : current_->bubble_sizes, n);
    }
}

void ChartReader::colour_candidate(std::optional<uint32_t> rgb) {
    // Takes a colour only from a solid fill or line inside the shape properties. The depth test
    // keeps the fill of a single highlighted point from colouring the whole series.
    if (!in_shape_props_ || !(in_solid_fill_ || in_line_) || in_series_part_ > 0) return;
    // The first usable colour wins; one that could not be resolved does not take the place.
    if (rgb && current_ && !current_->color) current_->color = rgb;
}

void ChartReader::begin_group(OoxmlChartKind kind) {
    group_ = kind;
    group_axis_ids_.clear();
    group_first_series_ = chart_.series.size();
}

void ChartReader::end_group() {
    // Only an open group hands out its axis ids: a group closing inside
    // another (malformed nesting) has already done so for its series.
    if (group_) {
        // Each series receives its own copy of the ids, so the cost is charged per series. An id
        // of 9 bytes costs (9 + 7) / 8 = 2 units, and an empty one still costs 1.
        uint64_t cost = 0;
        for (const std::string& id : group_axis_ids_) cost += std::max<uint64_t>(1, (id.size() + 7) / 8);
        for (size_t i = group_first_series_; i < chart_.series.size(); ++i) {
            charge(cost);
            if (over_budget_) return;
            chart_.series[i].axis_ids = group_axis_ids_;
        }
    }
    group_.reset();
    group_axis_ids_.clear();
}

std::optional<OoxmlChart> ChartReader::finish() {
    // Tested before the automatic title is worked out, so an empty title element without any
    // series still gives no chart.
    if (chart_.series.empty() && !chart_.title) return std::nullopt;

    // The automatic title: a title element without text shows the name of a
    // lone series, else "Chart Title"; without the element, a lone series'
    // name is the title only while `autoTitleDeleted` is given as false.
    if (!chart_.title) {
        // A nameless single series does not count as lone, so an empty title element then shows
        // the fixed text.
        const std::string* lone = chart_.series.size() == 1 && !chart_.series[0].name.empty() ? &chart_.series[0].name
                                                                                             : nullptr;
        if (chart_title_element_) chart_.title = lone ? *lone : std::string(kAutomaticChartTitle);
        else if (lone && auto_title_deleted_ == false) chart_.title = *lone;
    }

    // One bar direction, the last read, for the whole part.
    auto bar_kind = [&](OoxmlChartKind k) {
        // Other kinds pass through unchanged, so a line series in a bar chart stays a line.
        if (k != OoxmlChartKind::Column && k != OoxmlChartKind::Bar) return k;
        return bar_direction_ == BarDirection::Bar ? OoxmlChartKind::Bar : OoxmlChartKind::Column;
    };
    chart_.kind = bar_kind(chart_.kind);
    for (OoxmlChartSeries& s : chart_.series) s.kind = bar_kind(s.kind);

    // Value axes in ascending byte order of their ids: the first on the right
    // or top is the secondary one.
    const std::string* primary = nullptr;
    const std::string* secondary = nullptr;
    // With axis 1 on the left and axis 2 on the right, 1 is primary and 2 secondary. If both are
    // on the left, the second in id order becomes the secondary one. Further axes are ignored once
    // both places are filled. The pointers refer to map keys, so the map must not change while
    // they are in use.
    for (const auto& [id, pos] : axis_positions_) {
        if (pos == "r" || pos == "t") {
            if (!secondary) secondary = &id;
            else if (!primary) primary = &id;
        } else {
            if (!primary) primary = &id;
            else if (!secondary) secondary = &id;
        }
    }
    // Here the second value axis is the horizontal one rather than a second scale.
    if (chart_.kind == OoxmlChartKind::Scatter || chart_.kind == OoxmlChartKind::Bubble) secondary = nullptr;
    chart_.has_secondary_axis = false;
    for (OoxmlChartSeries& s : chart_.series) {
        s.on_secondary_axis = secondary && std::find(s.axis_ids.begin(), s.axis_ids.end(), *secondary) != s.axis_ids.end();
        if (s.on_secondary_axis) chart_.has_secondary_axis = true;
    }
    // chart_ is a member, so without std::move it would be copied. The reader has no usable chart
    // afterwards.
    return std::move(chart_);
}

}  // namespace

std::optional<OoxmlChart> parse_ooxml_chart(std::string_view xml) {
    // Checked before any parsing, so an oversized part costs no work.
    if (xml.size() > kMaxChartXmlBytes) return std::nullopt;
    platform::XmlReader reader(xml);
    ChartReader chart;
    for (;;) {
        auto ev = reader.next();
        // A reader error discards everything read so far; a broken part never yields a partial
        // chart.
        if (!ev) return std::nullopt;
        if (ev->kind == XmlEventKind::Eof) break;
        if (!chart.handle(*ev)) return std::nullopt;
    }
    return chart.finish();
}

}  // namespace drel::ooxml_chart
