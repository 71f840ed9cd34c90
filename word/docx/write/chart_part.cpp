/*
 * Builds a complete chart part as one string, appending each element straight to the output in
 * document order. The outermost function writes the title, plot area, legend, chart formatting and
 * workbook link. The plot area writer takes the element names for the chart kind from a table,
 * writes the series and then the axes. Whether a workbook relationship id is given decides if the
 * data goes out as cell references with cached values or as literals. Schema order matters nearly
 * everywhere, so the order of the calls is part of the format.
 */
#include "docx/write/chart_part.h"

#include <charconv>
#include <cmath>

#include "base/number_format.h"
#include "doc/chart_spec.h"
#include "docx/namespaces.h"
#include "docx/write/chart_workbook.h"
#include "docx/xml_write.h"

namespace tressel::docx {

namespace {

using doc::ChartKind;

// Fixed ids tie the parts together: the chart group names both, and each axis names itself and the
// one it crosses. write_chart_value_axis also compares against the value id to learn which axis it
// is writing.
constexpr std::string_view kCategoryAxisId = "500000001";
constexpr std::string_view kValueAxisId = "500000002";

// The name is written unescaped, so it must be a valid element name. Each call needs a matching
// close with the same name.
void open(std::string& out, std::string_view name) {
    out.push_back('<');
    out.append(name);
    out.push_back('>');
}
void close(std::string& out, std::string_view name) { write_xml_end_tag(out, name); }

// Writes a whole empty element with a val attribute. The value is escaped, the element name is
// not.
void val(std::string& out, std::string_view name, std::string_view value) {
    out.push_back('<');
    out.append(name);
    out.append(" val=\"");
    append_escaped_xml(out, value);
    out.append("\"/>");
}

template <class Int>
void val_int(std::string& out, std::string_view name, Int v) {
    // The longest 64-bit integer takes 20 characters, so to_chars cannot run out of room.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    val(out, name, std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

void append_int(std::string& out, int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void append_hex(std::string& out, doc::Rgb c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Red comes first, with two digits per channel: 255, 128, 0 is written "FF8000".
    for (uint8_t b : {c.r, c.g, c.b}) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
}

// Points as EMU: widened, times 12,700, half away from zero.
int64_t emu(float pt) { return static_cast<int64_t>(std::round(static_cast<double>(pt) * 12'700.0)); }
// Degrees as 60,000ths, in single precision.
int64_t angle_units(float deg) { return static_cast<int64_t>(std::round(deg * 60'000.0f)); }
// Transparency as alpha in thousandths of a percent, in single precision.
int64_t alpha_units(float transparency) { return static_cast<int64_t>(std::round((100.0f - transparency) * 1'000.0f)); }
// Points as hundredths, in single precision.
int64_t font_units(float pt) { return static_cast<int64_t>(std::round(pt * 100.0f)); }

void srgb_with_alpha(std::string& out, doc::Rgb c, float transparency) {
    out.append("<a:srgbClr val=\"");
    append_hex(out, c);
    out.append("\"><a:alpha val=\"");
    // The model holds transparency and the format holds opacity, so the value is turned round: 30
    // percent transparent gives (100 - 30) x 1,000 = 70000.
    append_int(out, alpha_units(transparency));
    out.append("\"/></a:srgbClr>");
}

// True when write_chart_formatting will write a c:spPr element. Text colour, font size and layout
// are written elsewhere and do not count, and neither does a gradient end colour without a fill.
bool has_shape_properties(const ChartAreaFormat& f) {
    return f.fill || f.line || f.line_width || f.effects.shadow || f.effects.glow || f.effects.soft_edge;
}

void formula_element(std::string& out, std::string_view formula) {
    open(out, "c:f");
    append_escaped_xml(out, formula);
    close(out, "c:f");
}

// The strings that differ between chart kinds. An empty field means that the kind has no such
// element; for `marker` it means that the table asks for no symbol.
struct KindRow {
    std::string_view group;
    std::string_view bar_dir;   // column and bar kinds
    std::string_view grouping;  // column, bar, line and area kinds
    std::string_view style;     // scatter and radar kinds
    std::string_view marker;    // symbol after the series' shape properties
};

KindRow kind_row(ChartKind k) {
    switch (k) {
        case ChartKind::Column: return {"c:barChart", "col", "clustered", "", ""};
        case ChartKind::ColumnStacked: return {"c:barChart", "col", "stacked", "", ""};
        case ChartKind::ColumnPercentStacked: return {"c:barChart", "col", "percentStacked", "", ""};
        case ChartKind::Bar: return {"c:barChart", "bar", "clustered", "", ""};
        case ChartKind::BarStacked: return {"c:barChart", "bar", "stacked", "", ""};
        case ChartKind::BarPercentStacked: return {"c:barChart", "bar", "percentStacked", "", ""};
        case ChartKind::Line: return {"c:lineChart", "", "standard", "", "none"};
        case ChartKind::LineStacked: return {"c:lineChart", "", "stacked", "", "none"};
        case ChartKind::LinePercentStacked: return {"c:lineChart", "", "percentStacked", "", "none"};
        case ChartKind::Area: return {"c:areaChart", "", "standard", "", ""};
        case ChartKind::AreaStacked: return {"c:areaChart", "", "stacked", "", ""};
        case ChartKind::AreaPercentStacked: return {"c:areaChart", "", "percentStacked", "", ""};
        case ChartKind::Pie: return {"c:pieChart", "", "", "", ""};
        case ChartKind::Doughnut: return {"c:doughnutChart", "", "", "", ""};
        // The marker field is empty because the series loop chooses between a symbol and a hidden
        // line for this kind, depending on the series' own formatting.
        case ChartKind::Scatter: return {"c:scatterChart", "", "", "marker", ""};
        case ChartKind::LineMarkers: return {"c:lineChart", "", "standard", "", "circle"};
        case ChartKind::LineStackedMarkers: return {"c:lineChart", "", "stacked", "", "circle"};
        case ChartKind::LinePercentStackedMarkers: return {"c:lineChart", "", "percentStacked", "", "circle"};
        case ChartKind::ScatterLines: return {"c:scatterChart", "", "", "line", "none"};
        case ChartKind::ScatterLinesMarkers: return {"c:scatterChart", "", "", "lineMarker", "circle"};
        case ChartKind::ScatterSmooth: return {"c:scatterChart", "", "", "smooth", "none"};
        case ChartKind::ScatterSmoothMarkers: return {"c:scatterChart", "", "", "smoothMarker", "circle"};
        case ChartKind::Radar: return {"c:radarChart", "", "", "standard", "none"};
        case ChartKind::RadarMarkers: return {"c:radarChart", "", "", "marker", "circle"};
        case ChartKind::RadarFilled: return {"c:radarChart", "", "", "filled", "none"};
    }
    // Reached only by a value outside the enumeration. Because the switch has no default label,
    // compilers can still warn when a new kind lacks a row.
    return {"c:barChart", "col", "clustered", "", ""};
}

void marker(std::string& out, std::string_view symbol) {
    open(out, "c:marker");
    val(out, "c:symbol", symbol);
    close(out, "c:marker");
}

// Categories live in column 0 of the chart sheet, and every series repeats the same list.
void category_texts(std::string& out, const ChartSpec& spec, bool reference_mode) {
    if (reference_mode)
        write_chart_str_ref(out, chart_cell_range(0, spec.categories.size()), spec.categories);
    else
        write_chart_text_points(out, "c:strLit", spec.categories);
}

// Series `index` sits one column further on, since column 0 holds the categories: the first series
// reads column 1.
void series_values(std::string& out, const doc::ChartSeries& s, size_t index, bool reference_mode) {
    if (reference_mode)
        write_chart_num_ref(out, chart_cell_range(index + 1, s.values.size()), s.values);
    else
        write_chart_number_points(out, "c:numLit", s.values);
}

void category_axis(std::string& out, std::string_view position, const ChartSpec& spec) {
    open(out, "c:catAx");
    val(out, "c:axId", kCategoryAxisId);
    open(out, "c:scaling");
    val(out, "c:orientation", "minMax");
    close(out, "c:scaling");
    // A hidden axis is still written, marked as deleted, because the chart group refers to it by
    // id.
    val(out, "c:delete", spec.options.hide_category_axis ? "1" : "0");
    val(out, "c:axPos", position);
    val(out, "c:majorTickMark", "none");
    val(out, "c:minorTickMark", "none");
    val(out, "c:tickLblPos", "nextTo");
    val(out, "c:crossAx", kValueAxisId);
    val(out, "c:crosses", "autoZero");
    val(out, "c:auto", "1");
    val(out, "c:lblAlgn", "ctr");
    val(out, "c:lblOffset", "100");
    val(out, "c:noMultiLvlLbl", "0");
    close(out, "c:catAx");
}

}  // namespace

// Writes both zeros as "0", so a negative zero leaves no minus sign in the file.
void append_chart_number(std::string& out, double v) {
    if (v == 0) {
        out.push_back('0');
        return;
    }
    drel::base::append_f64(out, v);
}

void write_chart_solid_fill(std::string& out, doc::Rgb color) {
    out.append("<a:solidFill><a:srgbClr val=\"");
    append_hex(out, color);
    out.append("\"/></a:solidFill>");
}

void write_chart_formatting(std::string& out, const ChartAreaFormat& f) {
    // With nothing to write, the element is left out altogether instead of being written empty,
    // and the consumer's default look applies.
    if (!has_shape_properties(f)) return;
    open(out, "c:spPr");
    if (f.fill) {
        if (f.gradient_end) {
            out.append("<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"");
            append_hex(out, *f.fill);
            out.append("\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"");
            append_hex(out, *f.gradient_end);
            out.append("\"/></a:gs></a:gsLst><a:lin ang=\"");
            // The default of 5,400,000 is 90 degrees in units of 60,000ths, the same units that
            // angle_units returns.
            append_int(out, f.gradient_angle ? angle_units(*f.gradient_angle) : 5'400'000);
            out.append("\" scaled=\"1\"/></a:gradFill>");
        } else {
            write_chart_solid_fill(out, *f.fill);
        }
    }
    // Either a colour or a width is enough for a line element. A colour alone gets 12,700 EMU,
    // which is 1 pt; a width alone gets no fill, so the line is invisible.
    if (f.line || f.line_width) {
        out.append("<a:ln w=\"");
        append_int(out, f.line_width ? emu(*f.line_width) : 12'700);
        out.append("\">");
        if (f.line) write_chart_solid_fill(out, *f.line);
        else out.append("<a:noFill/>");
        close(out, "a:ln");
    }
    const doc::ShapeEffects& e = f.effects;
    if (e.shadow || e.glow || e.soft_edge) {
        open(out, "a:effectLst");
        // The effect list is a fixed sequence in the schema: glow, then outer shadow, then soft
        // edge.
        if (e.glow) {
            out.append("<a:glow rad=\"");
            append_int(out, emu(e.glow->size));
            out.append("\">");
            srgb_with_alpha(out, e.glow->color, e.glow->transparency);
            close(out, "a:glow");
        }
        if (e.shadow) {
            const doc::Shadow& s = *e.shadow;
            out.append("<a:outerShdw blurRad=\"");
            append_int(out, emu(s.blur));
            out.append("\" dist=\"");
            append_int(out, emu(s.distance));
            out.append("\" dir=\"");
            append_int(out, angle_units(s.angle));
            out.append("\" algn=\"ctr\" rotWithShape=\"");
            out.append(s.rot_with_shape ? "1" : "0");
            out.append("\">");
            srgb_with_alpha(out, s.color, s.transparency);
            close(out, "a:outerShdw");
        }
        if (e.soft_edge) {
            out.append("<a:softEdge rad=\"");
            append_int(out, emu(*e.soft_edge));
            out.append("\"/>");
        }
        close(out, "a:effectLst");
    }
    close(out, "c:spPr");
}

// Sets the default run properties for text that has no runs of its own here, such as legend
// entries. Nothing is written when neither colour nor size is set.
void write_chart_text_properties(std::string& out, const ChartAreaFormat& f) {
    if (!f.text_color && !f.font_size) return;
    out.append("<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr>");
    if (f.font_size) {
        out.append("<a:defRPr sz=\"");
        // The attribute counts hundredths of a point, so 10.5 pt is written as 1050.
        append_int(out, font_units(*f.font_size));
        out.append("\">");
    } else {
        out.append("<a:defRPr>");
    }
    if (f.text_color) write_chart_solid_fill(out, *f.text_color);
    out.append("</a:defRPr></a:pPr><a:endParaRPr/></a:p></c:txPr>");
}

// Writes the same colour and size as write_chart_text_properties, but as the properties of one
// run. The title needs this form because its text is an explicit run.
void write_chart_run_properties(std::string& out, const ChartAreaFormat& f) {
    if (!f.text_color && !f.font_size) return;
    if (f.font_size) {
        out.append("<a:rPr sz=\"");
        append_int(out, font_units(*f.font_size));
        out.append("\">");
    } else {
        out.append("<a:rPr>");
    }
    if (f.text_color) write_chart_solid_fill(out, *f.text_color);
    close(out, "a:rPr");
}

// Writes a manual position, or an empty c:layout when none is set. The title and the legend call
// this only when they have a layout, so the empty form comes from the plot area. The short form
// carries a position without a size, which is what the title uses.
void write_chart_layout(std::string& out, const ChartAreaFormat& f, bool short_form) {
    if (!f.layout) {
        out.append("<c:layout/>");
        return;
    }
    const doc::Quad& l = *f.layout;
    const auto number = [&out](std::string_view name, float v) { val(out, name, drel::base::format_f32(v)); };
    out.append("<c:layout><c:manualLayout>");
    if (short_form) {
        val(out, "c:xMode", "edge");
        val(out, "c:yMode", "edge");
        number("c:x", l[0]);
        number("c:y", l[1]);
    } else {
        val(out, "c:layoutTarget", "outer");
        val(out, "c:xMode", "edge");
        val(out, "c:yMode", "edge");
        // In "factor" mode the last two numbers are a width and a height as fractions of the
        // chart, not the right and bottom edges.
        val(out, "c:wMode", "factor");
        val(out, "c:hMode", "factor");
        number("c:x", l[0]);
        number("c:y", l[1]);
        number("c:w", l[2]);
        number("c:h", l[3]);
    }
    out.append("</c:manualLayout></c:layout>");
}

std::string chart_cell_range(uint64_t column, size_t count) {
    const std::string l = column_letters(column);
    // Row 1 holds the series names, so data starts at row 2 and five points end at row 6. With no
    // points the range is still one cell, row 2, because an end above the start would turn the
    // range round. The count is limited to kChartMaxPoints.
    const size_t last = count == 0 ? 2 : std::min(count, doc::kChartMaxPoints) + 1;
    std::string out = "'ChartData'!$" + l + "$2:$" + l + "$";
    append_int(out, static_cast<int64_t>(last));
    return out;
}

void write_chart_number_points(std::string& out, std::string_view name, std::span<const std::optional<double>> values) {
    open(out, name);
    out.append("<c:formatCode>General</c:formatCode>");
    // The count covers the gaps too, while missing and non-finite values get no point. Values 1,
    // none, 3 give a count of 3 and points with idx 0 and 2, so the third value keeps its place.
    val_int(out, "c:ptCount", values.size());
    for (size_t k = 0; k < values.size(); ++k) {
        if (!values[k] || !std::isfinite(*values[k])) continue;
        out.append("<c:pt idx=\"");
        append_int(out, static_cast<int64_t>(k));
        out.append("\"><c:v>");
        append_chart_number(out, *values[k]);
        out.append("</c:v></c:pt>");
    }
    close(out, name);
}

void write_chart_text_points(std::string& out, std::string_view name, std::span<const std::string> texts) {
    open(out, name);
    val_int(out, "c:ptCount", texts.size());
    for (size_t k = 0; k < texts.size(); ++k) {
        // An empty text is left out in the same way; the idx of the later points still gives their
        // true position.
        if (texts[k].empty()) continue;
        out.append("<c:pt idx=\"");
        append_int(out, static_cast<int64_t>(k));
        out.append("\"><c:v>");
        append_escaped_xml(out, texts[k]);
        out.append("</c:v></c:pt>");
    }
    close(out, name);
}

void write_chart_num_ref(std::string& out, std::string_view formula, std::span<const std::optional<double>> values) {
    open(out, "c:numRef");
    formula_element(out, formula);
    // The cache repeats the values found in the referenced cells, so a consumer can draw the chart
    // without opening the workbook.
    write_chart_number_points(out, "c:numCache", values);
    close(out, "c:numRef");
}

void write_chart_str_ref(std::string& out, std::string_view formula, std::span<const std::string> texts) {
    open(out, "c:strRef");
    formula_element(out, formula);
    write_chart_text_points(out, "c:strCache", texts);
    close(out, "c:strRef");
}

void write_chart_value_axis(std::string& out, std::string_view id, std::string_view crossing, std::string_view position,
                            bool gridlines, std::string_view cross_between, bool percent, const ChartSpec& spec) {
    const doc::ChartOptions& o = spec.options;
    // A scatter chart also writes its X axis through this function, under the category id. The
    // limits, number format and major unit from the options belong to the value axis alone, so the
    // X axis takes just the hide flag that matches it.
    const bool y_axis = id == kValueAxisId;
    open(out, "c:valAx");
    val(out, "c:axId", id);
    open(out, "c:scaling");
    val(out, "c:orientation", "minMax");
    // The schema puts the maximum before the minimum, after the orientation.
    if (y_axis && o.value_max) {
        std::string t;
        append_chart_number(t, *o.value_max);
        val(out, "c:max", t);
    }
    if (y_axis && o.value_min) {
        std::string t;
        append_chart_number(t, *o.value_min);
        val(out, "c:min", t);
    }
    close(out, "c:scaling");
    val(out, "c:delete", (y_axis ? o.hide_value_axis : o.hide_category_axis) ? "1" : "0");
    val(out, "c:axPos", position);
    const bool grid = gridlines && !o.hide_gridlines;
    if (grid) out.append("<c:majorGridlines/>");
    // A number format set in the options wins over the percent format that percent-stacked charts
    // would get.
    if (y_axis && o.value_format) {
        out.append("<c:numFmt formatCode=\"");
        append_escaped_xml(out, *o.value_format);
        out.append("\" sourceLinked=\"0\"/>");
    } else if (percent) {
        out.append("<c:numFmt formatCode=\"0%\" sourceLinked=\"0\"/>");
    }
    val(out, "c:majorTickMark", "none");
    val(out, "c:minorTickMark", "none");
    val(out, "c:tickLblPos", "nextTo");
    // This hides the axis line itself, not the gridlines, and is written only when gridlines are
    // drawn. Its place after the tick label position is fixed by the schema.
    if (grid) out.append("<c:spPr><a:ln><a:noFill/></a:ln></c:spPr>");
    val(out, "c:crossAx", crossing);
    val(out, "c:crosses", "autoZero");
    val(out, "c:crossBetween", cross_between);
    if (y_axis && o.value_major_unit) {
        std::string t;
        append_chart_number(t, *o.value_major_unit);
        val(out, "c:majorUnit", t);
    }
    close(out, "c:valAx");
}

// Writes one chart group holding all the series, followed by the axes it refers to. In reference
// mode each text or number list points into the chart sheet and carries a cache; otherwise the
// lists are written as literals and no sheet is needed.
void write_chart_plot_area(std::string& out, const ChartSpec& spec, bool reference_mode) {
    const ChartKind kind = spec.kind;
    const KindRow row = kind_row(kind);
    const bool bars = doc::is_bar_chart(kind);
    const bool pie = doc::is_pie_chart(kind);
    const bool scatter = doc::is_scatter_chart(kind);
    const doc::ChartFormatting& fmt = spec.formatting;

    open(out, row.group);
    if (bars) {
        val(out, "c:barDir", row.bar_dir);
        val(out, "c:grouping", row.grouping);
    } else if (doc::is_line_chart(kind) || doc::is_area_chart(kind)) {
        val(out, "c:grouping", row.grouping);
    } else if (scatter) {
        val(out, "c:scatterStyle", row.style);
    } else if (doc::is_radar_chart(kind)) {
        val(out, "c:radarStyle", row.style);
    }
    // Pie kinds colour each point differently, while in the other kinds a series has one colour.
    val(out, "c:varyColors", pie ? "1" : "0");

    // Scatter X values: the categories as numbers when every one reads as one.
    bool not_numeric = false;
    std::vector<std::optional<double>> x_values;
    if (scatter) x_values = doc::parse_chart_values(spec.categories, not_numeric);

    for (size_t i = 0; i < spec.series.size(); ++i) {
        const doc::ChartSeries& s = spec.series[i];
        open(out, "c:ser");
        val_int(out, "c:idx", i);
        val_int(out, "c:order", i);
        if (reference_mode) {
            open(out, "c:tx");
            // The name of series i stands in row 1 of column i + 1, right above its values. The
            // reference is written even for an empty name, whereas literal mode leaves the c:tx
            // element out.
            const std::string formula = "'ChartData'!$" + column_letters(i + 1) + "$1";
            write_chart_str_ref(out, formula, std::span<const std::string>(&s.name, 1));
            close(out, "c:tx");
        } else if (!s.name.empty()) {
            open(out, "c:tx");
            open(out, "c:v");
            append_escaped_xml(out, s.name);
            close(out, "c:v");
            close(out, "c:tx");
        }
        // The formatting list may be shorter than the series list; series beyond its end have no
        // formatting of their own.
        const ChartAreaFormat* own = i < fmt.series.size() ? &fmt.series[i] : nullptr;
        if (own) write_chart_formatting(out, *own);
        if (bars) {
            val(out, "c:invertIfNegative", "0");
        } else if (kind == ChartKind::Scatter) {
            // This test must stay the one write_chart_formatting uses. If formatting was written,
            // the series already has its c:spPr and gets just a marker; if not, this adds one with
            // an unfilled line, so that a plain scatter chart shows points without lines joining
            // them.
            if (own && has_shape_properties(*own)) marker(out, "circle");
            else out.append("<c:spPr><a:ln w=\"19050\"><a:noFill/></a:ln></c:spPr>");
        } else if (!row.marker.empty()) {
            marker(out, row.marker);
        }
        if (scatter) {
            open(out, "c:xVal");
            // Categories that are not all numbers go out as texts, and the same choice holds for
            // every series because they share one list.
            if (not_numeric) category_texts(out, spec, reference_mode);
            else if (reference_mode) write_chart_num_ref(out, chart_cell_range(0, x_values.size()), x_values);
            else write_chart_number_points(out, "c:numLit", x_values);
            close(out, "c:xVal");
            open(out, "c:yVal");
            series_values(out, s, i, reference_mode);
            close(out, "c:yVal");
        } else {
            open(out, "c:cat");
            category_texts(out, spec, reference_mode);
            close(out, "c:cat");
            open(out, "c:val");
            series_values(out, s, i, reference_mode);
            close(out, "c:val");
        }
        // The flag is stated for every line and scatter series, as 1 for the two smooth kinds and
        // 0 for the others, instead of leaving it to the consumer's default.
        if (doc::is_line_chart(kind) || scatter)
            val(out, "c:smooth", kind == ChartKind::ScatterSmooth || kind == ChartKind::ScatterSmoothMarkers ? "1" : "0");
        close(out, "c:ser");
    }
    // Written after the last series, these labels apply to the whole group and show the value
    // alone.
    if (spec.data_labels)
        out.append("<c:dLbls><c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/><c:showCatName val=\"0\"/>"
                   "<c:showSerName val=\"0\"/><c:showPercent val=\"0\"/><c:showBubbleSize val=\"0\"/></c:dLbls>");
    const doc::ChartOptions& o = spec.options;
    if (bars) {
        val_int(out, "c:gapWidth", o.gap_width.value_or(150));
        // An overlap from the options wins. Otherwise stacked kinds need 100, so that the parts of
        // one bar sit on top of each other instead of side by side; clustered kinds write none.
        if (o.overlap) val_int(out, "c:overlap", *o.overlap);
        else if (doc::is_stacked_chart(kind) || doc::is_percent_stacked_chart(kind)) val_int(out, "c:overlap", 100);
    }
    // At group level c:marker is a plain switch, not a symbol. Each series still picks its own
    // symbol, and "none" there hides the markers.
    if (doc::is_line_chart(kind)) val(out, "c:marker", "1");
    if (pie) val_int(out, "c:firstSliceAng", o.first_slice_angle.value_or(0));
    if (kind == ChartKind::Doughnut) val_int(out, "c:holeSize", o.hole_size.value_or(50));
    // Pie kinds have no axes, so they write no ids here and return below before any axis element.
    if (!pie) {
        val(out, "c:axId", kCategoryAxisId);
        val(out, "c:axId", kValueAxisId);
    }
    close(out, row.group);

    if (pie) return;
    if (scatter) {
        // A scatter chart has two value axes. The horizontal one borrows the category id and has
        // no gridlines; the vertical one gets them unless the options hide them.
        write_chart_value_axis(out, kCategoryAxisId, kValueAxisId, "b", false, "midCat", false, spec);
        write_chart_value_axis(out, kValueAxisId, kCategoryAxisId, "l", true, "midCat", false, spec);
        return;
    }
    // Horizontal bars trade the axis positions: categories go to the left and values to the
    // bottom.
    const bool turned = kind == ChartKind::Bar || kind == ChartKind::BarStacked || kind == ChartKind::BarPercentStacked;
    category_axis(out, turned ? "l" : "b", spec);
    write_chart_value_axis(out, kValueAxisId, kCategoryAxisId, turned ? "b" : "l", true, "between",
                           doc::is_percent_stacked_chart(kind), spec);
}

std::string write_chart_part(const ChartSpec& spec, std::optional<std::string_view> workbook_rel_id) {
    std::string out = xml_declaration();
    // About 50 bytes a point and a category list per series: one allocation for the usual part.
    size_t estimate = 4'096;
    for (const doc::ChartSeries& s : spec.series) estimate += (s.values.size() + spec.categories.size()) * 50;
    // The estimate is a starting size, not a limit on the part. Three series with 10 values and 10
    // categories reserve 4,096 + 3 x 20 x 50 = 7,096 bytes; the reservation stops at 64 MiB,
    // beyond which the string grows as usual.
    out.reserve(std::min<size_t>(estimate, 64u << 20));
    out.append("<c:chartSpace xmlns:c=\"");
    out.append(kDrawingChartNs);
    out.append("\" xmlns:a=\"");
    out.append(kDrawingMainNs);
    out.append("\" xmlns:r=\"");
    out.append(kOfficeRelationshipsNs);
    out.append("\">");
    val(out, "c:roundedCorners", "0");
    const doc::ChartFormatting& fmt = spec.formatting;
    if (fmt.style) val_int(out, "c:style", *fmt.style);
    open(out, "c:chart");
    if (spec.title) {
        out.append("<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:r>");
        // The title's colour and size are written twice, here on the run and below in its c:txPr.
        write_chart_run_properties(out, fmt.title);
        open(out, "a:t");
        append_escaped_xml(out, *spec.title);
        close(out, "a:t");
        out.append("</a:r></a:p></c:rich></c:tx>");
        if (fmt.title.layout) write_chart_layout(out, fmt.title, true);
        val(out, "c:overlay", fmt.title.overlay ? "1" : "0");
        write_chart_formatting(out, fmt.title);
        write_chart_text_properties(out, fmt.title);
        close(out, "c:title");
    }
    // Without a title this must say 1, or a consumer may show an automatic one, such as the series
    // name in a chart with a single series.
    val(out, "c:autoTitleDeleted", spec.title ? "0" : "1");
    open(out, "c:plotArea");
    write_chart_layout(out, fmt.plot, false);
    // The presence of a relationship id switches the data to cell references, which need the
    // embedded workbook named at the end of the part.
    write_chart_plot_area(out, spec, workbook_rel_id.has_value());
    write_chart_formatting(out, fmt.plot);
    close(out, "c:plotArea");
    if (spec.legend) {
        static constexpr std::string_view kPositions[] = {"r", "l", "t", "b"};
        const auto p = static_cast<size_t>(*spec.legend);
        open(out, "c:legend");
        // The position is indexed by the enumeration's numeric value, so the array must keep the
        // enumeration's order. A value outside the four falls back to the right side.
        val(out, "c:legendPos", kPositions[p < 4 ? p : 0]);
        if (fmt.legend.layout) write_chart_layout(out, fmt.legend, false);
        val(out, "c:overlay", fmt.legend.overlay ? "1" : "0");
        write_chart_formatting(out, fmt.legend);
        write_chart_text_properties(out, fmt.legend);
        close(out, "c:legend");
    }
    val(out, "c:plotVisOnly", "1");
    // Missing points, which the point writers skip, break the line instead of being drawn as zero.
    val(out, "c:dispBlanksAs", "gap");
    close(out, "c:chart");
    // An untouched format, equal to a default-constructed one, gets the theme's background colour
    // and no border. Once any field is set, only what the format holds is written.
    if (fmt.chart == ChartAreaFormat{}) {
        out.append("<c:spPr><a:solidFill><a:schemeClr val=\"bg1\"/></a:solidFill><a:ln><a:noFill/></a:ln></c:spPr>");
    } else {
        write_chart_formatting(out, fmt.chart);
        write_chart_text_properties(out, fmt.chart);
    }
    if (workbook_rel_id) {
        // The id must be the one under which the part's relationships list the embedded workbook.
        out.append("<c:externalData r:id=\"");
        append_escaped_xml(out, *workbook_rel_id);
        out.append("\"><c:autoUpdate val=\"0\"/></c:externalData>");
    }
    close(out, "c:chartSpace");
    return out;
}

}  // namespace tressel::docx
