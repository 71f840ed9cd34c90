// Chart objects: their own chart XML kept as a chart part, else a word
// chart built from their data, else a chart part written from that data and
// patched with what a word chart cannot hold.

#include <cmath>

#include "docx/read/chart/chart_part_reader.h"
#include "docx/write/chart_part.h"
#include "ooxml_chart/parser.h"
#include "word/doc/chart_spec.h"
#include "worker/hwp_to_word/charts/charts.h"
#include "worker/hwp_to_word/drawing/drawing.h"

namespace mirn::hwp_to_word {

namespace {

// Lower bound for a chart outline, applied after the stored width is divided by 100: a width of 20
// gives 0.2 and is raised to 0.375, while 100 gives 1.0 and stays.
constexpr float kMinChartLineWidth = 0.375f;

// Types without a case of their own come out as Scatter. Unknown would too, so the caller turns it
// away before asking.
doc::ChartKind chart_kind(model::ChartType type) {
    switch (type) {
    case model::ChartType::Bar: return doc::ChartKind::Bar;
    case model::ChartType::Column: return doc::ChartKind::Column;
    case model::ChartType::Line: return doc::ChartKind::Line;
    case model::ChartType::Pie: return doc::ChartKind::Pie;
    case model::ChartType::Area: return doc::ChartKind::Area;
    default: return doc::ChartKind::Scatter;
    }
}

// No value means no legend, which covers both a hidden legend and a position code outside 0 to 7.
// The codes beyond the four plain sides fold into Top or Bottom.
std::optional<doc::LegendPosition> legend_position(const model::ChartShape& chart) {
    if (!chart.legend_shown) return std::nullopt;
    switch (chart.legend_position) {
    case 0: return doc::LegendPosition::Right;
    case 1: return doc::LegendPosition::Left;
    case 2:
    case 4:
    case 5: return doc::LegendPosition::Top;
    case 3:
    case 6:
    case 7: return doc::LegendPosition::Bottom;
    default: return std::nullopt;
    }
}

// Each part of the format is left unset unless the chart really has it: a solid fill counts only
// when the top byte of its colour is zero, a line only when the low six bits of its attributes are
// not zero, and a shadow only when its kind is not zero.
doc::ChartAreaFormat chart_area_format(const model::ChartShape& chart) {
    doc::ChartAreaFormat f;
    const model::DrawingObjAttr& d = chart.drawing;
    if (d.fill.solid && (d.fill.solid->background_color >> 24) == 0) f.fill = rgb_from_hwp(d.fill.solid->background_color);
    if ((d.line.attr & 0x3F) != 0) {
        f.line = rgb_from_hwp(d.line.color);
        f.line_width = std::max(static_cast<float>(d.line.width) / 100.0f, kMinChartLineWidth);
    }
    if (d.shadow.kind != 0) f.effects.shadow = shadow_from_hwp(d.shadow);
    return f;
}

// A title that is present but empty counts as no title, so it does not force the chart onto the
// patched XML route.
bool has_title(const std::optional<std::string>& t) { return t && !t->empty(); }

// Inserts an axis title into the first element of `tag` in front of the
// first of its children a title precedes.
Result<void> insert_axis_title(std::string& xml, std::string_view tag, std::string_view title) {
    // The opening tag is matched without attributes. When the element is not found, the XML is
    // left as it is and the call still succeeds.
    const std::string open = "<" + std::string(tag) + ">", close = "</" + std::string(tag) + ">";
    const size_t start = xml.find(open);
    if (start == std::string::npos) return {};
    const size_t end = xml.find(close, start);
    if (end == std::string::npos) return {};
    size_t at = std::string::npos;
    // The chart schema fixes the order of an axis's children, so the title must stand before the
    // earliest of these. Matches at or past the closing tag belong to a later element and are
    // ignored.
    for (std::string_view child : {"<c:numFmt", "<c:majorTickMark", "<c:minorTickMark", "<c:tickLblPos", "<c:crossAx"}) {
        const size_t p = xml.find(child, start);
        if (p != std::string::npos && p < end) at = std::min(at, p);
    }
    // With none of these children there is no known place for the title, and the conversion fails
    // instead of writing children out of order.
    if (at == std::string::npos) return fail("CHART_AXIS_MAPPING");
    xml.insert(at, "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>" + escape_chart_text(title) +
                       "</a:t></a:r></a:p></c:rich></c:tx></c:title>");
    return {};
}

// Pairs the n-th `<c:ser>` with the n-th chart series, so the XML must hold the series in the
// order of the chart data. A series whose categories are empty or equal to the shared ones keeps
// what was written.
Result<void> patch_series_categories(std::string& xml, const model::ChartShape& chart,
                                     const std::vector<std::string>& spec_categories) {
    size_t pos = 0;
    for (const model::ChartSeries& s : chart.series) {
        const size_t start = xml.find("<c:ser>", pos);
        if (start == std::string::npos) return {};
        const size_t close = xml.find("</c:ser>", start);
        if (close == std::string::npos) return fail("CHART_SERIES_MAPPING");
        // Both closing tags, `</c:ser>` and `</c:cat>`, are 8 characters long, hence the 8 here
        // and below.
        size_t end = close + 8;
        // The position moves on before any `continue`, so a skipped series still uses up its
        // element and the pairing holds.
        pos = end;
        if (s.categories.empty() || s.categories == spec_categories) continue;
        const size_t cat = xml.find("<c:cat>", start);
        // A category element found past this series' end belongs to a later series and must not be
        // replaced.
        if (cat == std::string::npos || cat >= end) continue;
        const size_t cat_end = xml.find("</c:cat>", cat);
        if (cat_end == std::string::npos || cat_end + 8 > end) continue;
        const std::string literal = chart_category_literal(s.categories);
        const size_t old_len = cat_end + 8 - cat;
        xml.replace(cat, old_len, literal);
        // The replacement changes the length of the text before the next series. If 100 characters
        // become 140, a position of 500 moves to 540. The sum runs before the subtraction, so the
        // unsigned value does not dip below zero when the text shrinks.
        pos = pos + literal.size() - old_len;
    }
    return {};
}

}  // namespace

// Every chart string patched into the XML passes through here. Escaping also keeps the text
// searches sound: a title containing `<c:ser>` cannot be taken for a tag by the later category
// patch.
std::string escape_chart_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// Writes the categories as literal strings instead of a reference to worksheet cells. The point
// count must equal the number of points, and indexes start at 0: two categories give a count of 2
// with indexes 0 and 1.
std::string chart_category_literal(const std::vector<std::string>& categories) {
    std::string out = "<c:cat><c:strLit><c:ptCount val=\"" + std::to_string(categories.size()) + "\"/>";
    for (size_t i = 0; i < categories.size(); ++i)
        out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + escape_chart_text(categories[i]) + "</c:v></c:pt>";
    return out + "</c:strLit></c:cat>";
}

// Carries over names and values only. A series' own categories have no place in this result, which
// is why they are compared and patched separately.
std::vector<doc::ChartSeries> chart_series_from_hwp(const model::ChartShape& chart) {
    std::vector<doc::ChartSeries> out;
    out.reserve(chart.series.size());
    for (const model::ChartSeries& s : chart.series) {
        doc::ChartSeries ws;
        ws.name = s.name;
        ws.values.assign(s.values.begin(), s.values.end());
        out.push_back(std::move(ws));
    }
    return out;
}

// Has one entry per series, with an unset fill where no colour is given, so that formats and
// series match by index. Red is taken from bits 16 to 23: 0x336699 gives 51, 102, 153.
std::vector<doc::ChartAreaFormat> chart_series_formats(const model::ChartShape& chart) {
    std::vector<doc::ChartAreaFormat> out(chart.series.size());
    for (size_t i = 0; i < chart.series.size(); ++i)
        if (const auto c = chart.series[i].color)
            out[i].fill = doc::Rgb{static_cast<uint8_t>(*c >> 16), static_cast<uint8_t>(*c >> 8), static_cast<uint8_t>(*c)};
    return out;
}

Result<doc::InlineObject> convert_chart_object_to_word_inner(HwpToWordContext& ctx, const model::ChartShape& chart,
                                                             const doc::Float& placement) {
    // The stored XML is tried first and only when it parses. A failure other than a missing
    // related part is returned as it is, without a second attempt from the data.
    if (chart.chart_xml && drel::ooxml_chart::parse_ooxml_chart(std::span<const uint8_t>(*chart.chart_xml))) {
        auto native = convert_native_chart_to_word(ctx, chart.common, placement, *chart.chart_xml, std::nullopt);
        // XML that needs parts the object does not have: carried from its data.
        if (native || native.error() != "CHART_RELATED_PART_MISSING") return native;
    }
    // Checked only after the stored XML had its chance, so a chart of unknown type can still
    // convert through that XML.
    if (chart.chart_type == model::ChartType::Unknown) return fail("UNSUPPORTED_CHART_TYPE");
    // A single infinite or NaN value rejects the whole chart.
    for (const auto& s : chart.series)
        for (double v : s.values)
            if (!std::isfinite(v)) return fail("INVALID_CHART_VALUES");

    doc::ChartSpec spec;
    spec.kind = chart_kind(chart.chart_type);
    // The axis's categories win; without them the first series supplies the shared list that the
    // other series are compared with.
    if (chart.category_axis && !chart.category_axis->categories.empty()) spec.categories = chart.category_axis->categories;
    else if (!chart.series.empty()) spec.categories = chart.series.front().categories;
    spec.series = chart_series_from_hwp(chart);
    spec.title = chart.title;
    spec.legend = legend_position(chart);
    if (chart.value_axis) {
        spec.options.value_min = chart.value_axis->minimum;
        spec.options.value_max = chart.value_axis->maximum;
    }
    spec.formatting.chart = chart_area_format(chart);
    spec.formatting.series = chart_series_formats(chart);
    // Copies are taken because sanitizing edits the chart in place. If it altered any category or
    // series, the conversion fails rather than deliver a chart with silently changed data.
    const auto categories = spec.categories;
    const auto series = spec.series;
    doc::sanitize_chart_spec(spec);
    if (spec.categories != categories || spec.series != series) return fail("CHART_DATA_LIMIT");

    const bool cat_title = chart.category_axis && has_title(chart.category_axis->title);
    const bool val_title = chart.value_axis && has_title(chart.value_axis->title);
    bool own_categories = false;
    for (const auto& s : chart.series)
        if (!s.categories.empty() && s.categories != spec.categories) own_categories = true;

    const float w = static_cast<float>(chart.common.width) / 100.0f;
    const float h = static_cast<float>(chart.common.height) / 100.0f;
    // A word chart holds neither axis titles nor categories per series, so only a chart without
    // both takes this route. It is counted here, since it does not pass through the native chart
    // conversion.
    if (!cat_title && !val_title && !own_categories) {
        ++ctx.report.source.charts;
        record_drawing_item(ctx.report, "chart", "native", "NATIVE_CHART");
        auto items = tressel::docx::chart_spec_to_graphic(spec, {}, w, h);
        doc::Graphic graphic;
        graphic.kind = doc::GraphicKind::Chart;
        if (items) graphic.items = std::move(*items);
        // Too much to draw: the chart goes without a drawing of its own,
        // and the report says so.
        else record_drawing_item(ctx.report, "chart", "native", "CHART_DRAWING_LIMIT");
        graphic.chart = std::move(spec);
        graphic.w = w;
        graphic.h = h;
        doc::obj::Graphic object;
        object.w = w;
        object.h = h;
        object.alt = chart.common.description;
        object.float_ = placement;
        object.graphic = doc::Shared<doc::Graphic>(std::move(graphic));
        return doc::InlineObject{std::move(object)};
    }

    // Axis titles go in first and the categories last. Each patch searches the current text
    // afresh, so an earlier insertion does not spoil the positions of a later one.
    std::string xml = tressel::docx::write_chart_part(spec);
    if (cat_title)
        if (auto r = insert_axis_title(xml, "c:catAx", *chart.category_axis->title); !r) return std::unexpected(r.error());
    if (val_title)
        if (auto r = insert_axis_title(xml, "c:valAx", *chart.value_axis->title); !r) return std::unexpected(r.error());
    if (auto r = patch_series_categories(xml, chart, spec.categories); !r) return std::unexpected(r.error());
    // The written XML takes the same route as stored chart XML, but its errors go straight to the
    // caller because there is no further fallback.
    return convert_native_chart_to_word(ctx, chart.common, placement, drel::model::Bytes(xml.begin(), xml.end()),
                                        std::nullopt);
}

}  // namespace mirn::hwp_to_word
