/*
 * Pairs each enumeration with a compile-time table of strings and answers questions about a value
 * from that table. TRESSEL_ENUM_NAMES specialises EnumNames for one enumeration; the table's
 * length gives enum_count, which bounds enum_known, and enum_name looks a string up only after
 * that check. Member and string are matched by position alone, so both lists must change together.
 * Several strings differ from the Office Open XML spelling, so a name cannot in general be written
 * out as an XML value.
 */
#pragma once
// Enumerations of the word model and the strings of their JSON form.
//
// Each enumeration lists its members in declared order; EnumNames<E>::v holds
// the JSON string of every member at the member's index.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace tressel::doc {

// Left without a definition, so asking for the count or name of an enumeration that has no table
// fails to compile.
template <class E>
struct EnumNames;

// Measures the table, not the enumeration: DocGridType gives 4 because its table has four strings.
template <class E>
constexpr std::size_t enum_count() {
    return std::size(EnumNames<E>::v);
}

// Whether the code of `e` is a member of its table. A model built from
// foreign data can hold any code of the underlying type.
template <class E>
constexpr bool enum_known(E e) {
    // The enumerations here have an unsigned underlying type, so one upper bound is enough: for
    // DocGridType code 3 passes and code 4 does not.
    return static_cast<std::size_t>(e) < enum_count<E>();
}

// The JSON string of `e`; empty for a code outside its table.
template <class E>
constexpr std::string_view enum_name(E e) {
    // The check comes before the index, so a stray code such as 200 yields an empty view. A
    // returned name refers to a string literal and stays valid for the whole run.
    return enum_known(e) ? EnumNames<E>::v[static_cast<std::size_t>(e)] : std::string_view{};
}

// The array takes its length from the strings passed, so a forgotten string is no error by itself;
// the static_asserts below fix the length of some longer tables. Use the macro at namespace scope
// after the enumeration and before anything needs its table; the caller adds the semicolon.
#define TRESSEL_ENUM_NAMES(E, ...)                                    \
    template <>                                                       \
    struct EnumNames<E> {                                             \
        static constexpr std::string_view v[] = {__VA_ARGS__};        \
    }

// Inline objects.
enum class PtabAlign : uint8_t { Left, Center, Right };
TRESSEL_ENUM_NAMES(PtabAlign, "left", "center", "right");
enum class PtabRelativeTo : uint8_t { Margin, Indent };
TRESSEL_ENUM_NAMES(PtabRelativeTo, "margin", "indent");
enum class NoteKind : uint8_t { Footnote, Endnote };
TRESSEL_ENUM_NAMES(NoteKind, "footnote", "endnote");
// Center is code 0 here and in ColJc, while Left is 0 in TextAlign and Justification, so convert
// between them by member, not by cast.
enum class RubyAlign : uint8_t { Center, DistributeLetter, DistributeSpace, Left, Right, RightVertical };
TRESSEL_ENUM_NAMES(RubyAlign, "center", "distributeLetter", "distributeSpace", "left", "right", "rightVertical");

// Drawing placement.
enum class WrapKind : uint8_t { Inline, Square, Tight, Through, TopAndBottom, BehindText, InFrontOfText };
// The last two are both wrapNone in DrawingML, told apart by the anchor's behindDoc attribute, so
// here one member stands for element and flag together.
TRESSEL_ENUM_NAMES(WrapKind, "inline", "square", "tight", "through", "topAndBottom", "behindText",
                   "inFrontOfText");
enum class RelativeFrom : uint8_t {
    // Holds both axes in one list. In DrawingML column, character, leftMargin and rightMargin are
    // horizontal only, and paragraph, line, topMargin and bottomMargin vertical only. The type
    // does not enforce that, so code that sets a position must pick a member of its own axis.
    Column, Margin, Page, Paragraph, LeftMargin, RightMargin, TopMargin, BottomMargin,
    InsideMargin, OutsideMargin, Character, Line
};
TRESSEL_ENUM_NAMES(RelativeFrom, "column", "margin", "page", "paragraph", "leftMargin", "rightMargin",
                   "topMargin", "bottomMargin", "insideMargin", "outsideMargin", "character", "line");
// DrawingML says left, right, top and bottom where this says start and end, so translating those
// two strings takes knowledge of the axis.
enum class AnchorAlign : uint8_t { Start, Center, End, Inside, Outside };
TRESSEL_ENUM_NAMES(AnchorAlign, "start", "center", "end", "inside", "outside");
enum class WrapTextSide : uint8_t { BothSides, Left, Right, Largest };
TRESSEL_ENUM_NAMES(WrapTextSide, "bothSides", "left", "right", "largest");

// Shape style.
enum class ShapeKind : uint8_t {
    // kShapeKindPresets in drawing_values.cpp is indexed by these codes. A member put in the
    // middle must go in at the same place in both tables; the count check there notices a missing
    // entry but not a different order.
    Rectangle, RoundedRectangle, Ellipse, FlowchartOr, Triangle, RightTriangle, Diamond, Cube, Can,
    Bevel, Line, Arrow, Star, Heart, TextBox, Freeform, StraightConnector, ElbowConnector,
    CurvedConnector
};
TRESSEL_ENUM_NAMES(ShapeKind, "rectangle", "roundedRectangle", "ellipse", "flowchartOr", "triangle",
                   "rightTriangle", "diamond", "cube", "can", "bevel", "line", "arrow", "star", "heart",
                   "textBox", "freeform", "straightConnector", "elbowConnector", "curvedConnector");
enum class TileFlip : uint8_t { None, X, Y, XY };
TRESSEL_ENUM_NAMES(TileFlip, "none", "x", "y", "xy");
enum class PathShape : uint8_t { Circle, Rect, Shape };
TRESSEL_ENUM_NAMES(PathShape, "circle", "rect", "shape");
enum class InkTool : uint8_t { Pen, Pencil, Highlighter };
TRESSEL_ENUM_NAMES(InkTool, "pen", "pencil", "highlighter");
// The preset members of a line dash; the custom dash is a separate variant.
enum class LineDashPreset : uint8_t {
    // The same eleven styles in the same order as PresetDash, so equal codes mean the same dash:
    // code 3 is "longDash" here and "lgDash" there. The strings are not interchangeable.
    Solid, Dot, Dash, LongDash, DashDot, LongDashDot, LongDashDotDot, SystemDash, SystemDot,
    SystemDashDot, SystemDashDotDot
};
TRESSEL_ENUM_NAMES(LineDashPreset, "solid", "dot", "dash", "longDash", "dashDot", "longDashDot",
                   "longDashDotDot", "systemDash", "systemDot", "systemDashDot", "systemDashDotDot");

// Content controls.
enum class SdtLock : uint8_t { Unlocked, SdtLocked, ContentLocked, SdtContentLocked };
TRESSEL_ENUM_NAMES(SdtLock, "unlocked", "sdtLocked", "contentLocked", "sdtContentLocked");

// Equations.
enum class MathJc : uint8_t { CenterGroup, Center, Left, Right };
TRESSEL_ENUM_NAMES(MathJc, "centerGroup", "center", "left", "right");
// The math markup writes "skw" and "lin" for Skewed and Linear, so those two strings need a
// mapping of their own.
enum class FracType : uint8_t { Bar, Skewed, Linear, NoBar };
TRESSEL_ENUM_NAMES(FracType, "bar", "skewed", "linear", "noBar");
enum class ScriptKind : uint8_t { Sup, Sub, SubSup, Pre };
TRESSEL_ENUM_NAMES(ScriptKind, "sup", "sub", "subSup", "pre");
enum class LimLoc : uint8_t { UndOvr, SubSup };
TRESSEL_ENUM_NAMES(LimLoc, "undOvr", "subSup");
enum class ColJc : uint8_t { Center, Left, Right };
TRESSEL_ENUM_NAMES(ColJc, "center", "left", "right");
enum class MathSty : uint8_t { Plain, Bold, Italic, BoldItalic };
TRESSEL_ENUM_NAMES(MathSty, "plain", "bold", "italic", "boldItalic");
enum class MathScr : uint8_t { Roman, Script, Fraktur, DoubleStruck, SansSerif, Monospace };
TRESSEL_ENUM_NAMES(MathScr, "roman", "script", "fraktur", "doubleStruck", "sansSerif", "monospace");

// Sections and stories.
enum class SectionStart : uint8_t { NextPage, Continuous, EvenPage, OddPage, NextColumn };
TRESSEL_ENUM_NAMES(SectionStart, "nextPage", "continuous", "evenPage", "oddPage", "nextColumn");
enum class SectionVAlign : uint8_t { Top, Center, Justify, Bottom };
// Justify is "both" in WordprocessingML. Bottom is code 3 here but 2 in CellVAlign, so the two
// cannot be cast into each other.
TRESSEL_ENUM_NAMES(SectionVAlign, "top", "center", "justify", "bottom");
// parse_doc_grid_type searches these strings, so changing one changes what it accepts.
enum class DocGridType : uint8_t { Default, Lines, LinesAndChars, SnapToChars };
TRESSEL_ENUM_NAMES(DocGridType, "default", "lines", "linesAndChars", "snapToChars");
// Continuous is code 2 here and code 0 in NoteNumRestart. WordprocessingML's words for the first
// two members are newPage and newSection.
enum class LineNumberRestart : uint8_t { Page, Section, Continuous };
TRESSEL_ENUM_NAMES(LineNumberRestart, "page", "section", "continuous");
// In WordprocessingML endnotes can take only the last two positions; the type allows all four for
// either kind of note.
enum class NotePosition : uint8_t { PageBottom, BeneathText, SectEnd, DocEnd };
TRESSEL_ENUM_NAMES(NotePosition, "pageBottom", "beneathText", "sectEnd", "docEnd");
enum class NoteNumRestart : uint8_t { Continuous, EachSect, EachPage };
TRESSEL_ENUM_NAMES(NoteNumRestart, "continuous", "eachSect", "eachPage");
enum class StoryKind : uint8_t { Header, Footer, Footnote, Endnote, Comment, TextBox };
TRESSEL_ENUM_NAMES(StoryKind, "header", "footer", "footnote", "endnote", "comment", "textBox");
enum class TextBodyVert : uint8_t { Horz, Vert, Vert270, Stacked };
TRESSEL_ENUM_NAMES(TextBodyVert, "horz", "vert", "vert270", "stacked");
enum class TextBodyAnchor : uint8_t { Top, Center, Bottom };
TRESSEL_ENUM_NAMES(TextBodyAnchor, "top", "center", "bottom");

// Number formats: the WordprocessingML names, "decimalZero", "bullet" and
// "none" moved up behind "ordinalText".
enum class NumFmt : uint8_t {
    // Decimal is code 0, so a value-initialised format and the fallback of parse_num_fmt agree.
    // The moved members take codes 8, 9 and 10, and Hex follows at 11.
    Decimal, UpperRoman, LowerRoman, UpperLetter, LowerLetter, Ordinal, CardinalText, OrdinalText,
    DecimalZero, Bullet, None, Hex, Chicago, IdeographDigital, JapaneseCounting, Aiueo, Iroha,
    DecimalFullWidth, DecimalHalfWidth, JapaneseLegal, JapaneseDigitalTenThousand,
    DecimalEnclosedCircle, DecimalFullWidth2, AiueoFullWidth, IrohaFullWidth, Ganada, Chosung,
    DecimalEnclosedFullstop, DecimalEnclosedParen, DecimalEnclosedCircleChinese,
    IdeographEnclosedCircle, IdeographTraditional, IdeographZodiac, IdeographZodiacTraditional,
    TaiwaneseCounting, IdeographLegalTraditional, TaiwaneseCountingThousand, TaiwaneseDigital,
    ChineseCounting, ChineseLegalSimplified, ChineseCountingThousand, KoreanDigital,
    KoreanCounting, KoreanLegal, KoreanDigital2, VietnameseCounting, RussianLower, RussianUpper,
    NumberInDash, Hebrew1, Hebrew2, ArabicAlpha, ArabicAbjad, HindiVowels, HindiConsonants,
    HindiNumbers, HindiCounting, ThaiLetters, ThaiNumbers, ThaiCounting, BahtText, DollarText
};
TRESSEL_ENUM_NAMES(NumFmt, "decimal", "upperRoman", "lowerRoman", "upperLetter", "lowerLetter", "ordinal",
                   "cardinalText", "ordinalText", "decimalZero", "bullet", "none", "hex", "chicago",
                   "ideographDigital", "japaneseCounting", "aiueo", "iroha", "decimalFullWidth",
                   "decimalHalfWidth", "japaneseLegal", "japaneseDigitalTenThousand",
                   "decimalEnclosedCircle", "decimalFullWidth2", "aiueoFullWidth", "irohaFullWidth",
                   "ganada", "chosung", "decimalEnclosedFullstop", "decimalEnclosedParen",
                   "decimalEnclosedCircleChinese", "ideographEnclosedCircle", "ideographTraditional",
                   "ideographZodiac", "ideographZodiacTraditional", "taiwaneseCounting",
                   "ideographLegalTraditional", "taiwaneseCountingThousand", "taiwaneseDigital",
                   "chineseCounting", "chineseLegalSimplified", "chineseCountingThousand",
                   "koreanDigital", "koreanCounting", "koreanLegal", "koreanDigital2",
                   "vietnameseCounting", "russianLower", "russianUpper", "numberInDash", "hebrew1",
                   "hebrew2", "arabicAlpha", "arabicAbjad", "hindiVowels", "hindiConsonants",
                   "hindiNumbers", "hindiCounting", "thaiLetters", "thaiNumbers", "thaiCounting",
                   "bahtText", "dollarText");
// Counts strings only. A member added at the end without its string still passes, and its code,
// 62, is then unknown to enum_known; two swapped strings pass as well.
static_assert(std::size(EnumNames<NumFmt>::v) == 62);

// Shape lines.
enum class LineCompound : uint8_t { Single, Double, ThickThin, ThinThick, Triple };
TRESSEL_ENUM_NAMES(LineCompound, "single", "double", "thickThin", "thinThick", "triple");
enum class LineCap : uint8_t { Flat, Round, Square };
TRESSEL_ENUM_NAMES(LineCap, "flat", "round", "square");
enum class PresetDash : uint8_t {
    // These strings are the DrawingML preset dash names. Keep the order in step with
    // LineDashPreset, or equal codes stop meaning the same dash.
    Solid, Dot, Dash, LgDash, DashDot, LgDashDot, LgDashDotDot, SysDash, SysDot, SysDashDot, SysDashDotDot
};
TRESSEL_ENUM_NAMES(PresetDash, "solid", "dot", "dash", "lgDash", "dashDot", "lgDashDot", "lgDashDotDot",
                   "sysDash", "sysDot", "sysDashDot", "sysDashDotDot");
// Horizontal alignment of a rule or a drawn text item.
enum class TextAlign : uint8_t { Left, Center, Right };
TRESSEL_ENUM_NAMES(TextAlign, "left", "center", "right");

// Charts.
enum class ChartKind : uint8_t {
    // Codes 0 to 11 come in threes, plain, stacked and percent stacked: Bar is 3 and
    // BarPercentStacked 5. The marker variants of Line sit apart at 15 to 17, so a range test over
    // 6 to 8 misses them; name the members instead.
    Column, ColumnStacked, ColumnPercentStacked, Bar, BarStacked, BarPercentStacked, Line,
    LineStacked, LinePercentStacked, Area, AreaStacked, AreaPercentStacked, Pie, Doughnut, Scatter,
    LineMarkers, LineStackedMarkers, LinePercentStackedMarkers, ScatterLines, ScatterLinesMarkers,
    ScatterSmooth, ScatterSmoothMarkers, Radar, RadarMarkers, RadarFilled
};
TRESSEL_ENUM_NAMES(ChartKind, "column", "columnStacked", "columnPercentStacked", "bar", "barStacked",
                   "barPercentStacked", "line", "lineStacked", "linePercentStacked", "area", "areaStacked",
                   "areaPercentStacked", "pie", "doughnut", "scatter", "lineMarkers", "lineStackedMarkers",
                   "linePercentStackedMarkers", "scatterLines", "scatterLinesMarkers", "scatterSmooth",
                   "scatterSmoothMarkers", "radar", "radarMarkers", "radarFilled");
static_assert(std::size(EnumNames<ChartKind>::v) == 25);
enum class LegendPosition : uint8_t { Right, Left, Top, Bottom };
TRESSEL_ENUM_NAMES(LegendPosition, "right", "left", "top", "bottom");

// SmartArt.
enum class SmartArtColors : uint8_t { Accent1, Accent2, Accent3, Accent4, Accent5, Accent6, Colorful };
// Accent1 is code 0 here and 8 in ThemeColorSlot, so adding 8 crosses over for the six accents.
// Colorful has no slot: 6 plus 8 would land on Hyperlink.
TRESSEL_ENUM_NAMES(SmartArtColors, "accent1", "accent2", "accent3", "accent4", "accent5", "accent6",
                   "colorful");
enum class SmartArtLayout : uint8_t {
    // Related layouts are not contiguous: Process is code 1 but ChevronProcess 16, and BasicList
    // is 0 but PyramidList 47. Test for members, not ranges.
    BasicList, Process, Cycle, Hierarchy, Pyramid, Radial, Matrix, Venn, VerticalList,
    HorizontalList, BulletList, NumberedList, GroupedList, AlternatingList, AccentList,
    HexagonList, ChevronProcess, VerticalProcess, AlternatingProcess, StepUpProcess,
    StepDownProcess, Timeline, BendingProcess, ArrowProcess, DetailedProcess, ContinuousCycle,
    SegmentedCycle, RadialCycle, GearCycle, TextCycle, HorizontalHierarchy, OrganizationChart,
    TableHierarchy, LabeledHierarchy, CircleHierarchy, ConvergingRadial, DivergingRadial,
    RadialList, Target, Balance, Equation, InterlockingRings, TitledMatrix, GridMatrix,
    CycleMatrix, InvertedPyramid, SegmentedPyramid, PyramidList
};
TRESSEL_ENUM_NAMES(SmartArtLayout, "basicList", "process", "cycle", "hierarchy", "pyramid", "radial",
                   "matrix", "venn", "verticalList", "horizontalList", "bulletList", "numberedList",
                   "groupedList", "alternatingList", "accentList", "hexagonList", "chevronProcess",
                   "verticalProcess", "alternatingProcess", "stepUpProcess", "stepDownProcess",
                   "timeline", "bendingProcess", "arrowProcess", "detailedProcess", "continuousCycle",
                   "segmentedCycle", "radialCycle", "gearCycle", "textCycle", "horizontalHierarchy",
                   "organizationChart", "tableHierarchy", "labeledHierarchy", "circleHierarchy",
                   "convergingRadial", "divergingRadial", "radialList", "target", "balance", "equation",
                   "interlockingRings", "titledMatrix", "gridMatrix", "cycleMatrix", "invertedPyramid",
                   "segmentedPyramid", "pyramidList");
static_assert(std::size(EnumNames<SmartArtLayout>::v) == 48);

// Graphic frames.
enum class GraphicKind : uint8_t { Chart, Diagram, Ink, Model3d };
TRESSEL_ENUM_NAMES(GraphicKind, "chart", "diagram", "ink", "model3d");

// Colour bindings.
enum class ThemeColorSlot : uint8_t {
    // Sixteen slots, but a theme holds twelve colours, so a slot is no index into `theme_colors`:
    // Accent1 is 8 here and its colour is entry 4 there. From Text1 on, the code minus 4 is the
    // place in `color_mapping`: Text1 gives 0 and FollowedHyperlink gives 11.
    Dark1, Light1, Dark2, Light2, Text1, Background1, Text2, Background2, Accent1, Accent2,
    Accent3, Accent4, Accent5, Accent6, Hyperlink, FollowedHyperlink
};
TRESSEL_ENUM_NAMES(ThemeColorSlot, "dark1", "light1", "dark2", "light2", "text1", "background1", "text2",
                   "background2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6",
                   "hyperlink", "followedHyperlink");
static_assert(std::size(EnumNames<ThemeColorSlot>::v) == 16);
enum class ColorTransformKind : uint8_t { LuminanceModulation, LuminanceOffset, Tint, Shade };
TRESSEL_ENUM_NAMES(ColorTransformKind, "luminanceModulation", "luminanceOffset", "tint", "shade");

// Borders and shared values. `None` is the WordprocessingML "nil" and `Empty`
// its "none"; the JSON strings are the member names all the same.
enum class BorderStyle : uint8_t {
    // From Single on, the strings match the XML names. The first two do not: writing the enum_name
    // of None as XML would say "none", which is the meaning of Empty.
    None, Empty, Single, Double, Dotted, Dashed, Thick, Triple, DotDash, Wave, DashSmallGap,
    DotDotDash, ThinThickSmallGap, ThickThinSmallGap, ThinThickThinSmallGap, ThinThickMediumGap,
    ThickThinMediumGap, ThinThickThinMediumGap, ThinThickLargeGap, ThickThinLargeGap,
    ThinThickThinLargeGap, DoubleWave, DashDotStroked, ThreeDEmboss, ThreeDEngrave, Outset, Inset
};
TRESSEL_ENUM_NAMES(BorderStyle, "none", "empty", "single", "double", "dotted", "dashed", "thick", "triple",
                   "dotDash", "wave", "dashSmallGap", "dotDotDash", "thinThickSmallGap",
                   "thickThinSmallGap", "thinThickThinSmallGap", "thinThickMediumGap",
                   "thickThinMediumGap", "thinThickThinMediumGap", "thinThickLargeGap",
                   "thickThinLargeGap", "thinThickThinLargeGap", "doubleWave", "dashDotStroked",
                   "threeDEmboss", "threeDEngrave", "outset", "inset");
static_assert(std::size(EnumNames<BorderStyle>::v) == 27);
enum class TextDirection : uint8_t { Horizontal, Down, Up };
TRESSEL_ENUM_NAMES(TextDirection, "horizontal", "down", "up");
enum class CellVAlign : uint8_t { Top, Center, Bottom };
TRESSEL_ENUM_NAMES(CellVAlign, "top", "center", "bottom");
enum class TabLeader : uint8_t { None, Dot, Hyphen, Underscore, MiddleDot };
TRESSEL_ENUM_NAMES(TabLeader, "none", "dot", "hyphen", "underscore", "middleDot");
enum class Justification : uint8_t { Left, Center, Right, Justify, Distribute };
TRESSEL_ENUM_NAMES(Justification, "left", "center", "right", "justify", "distribute");

// Character properties.
enum class Highlight : uint8_t {
    // WordprocessingML's highlight list has no brightGreen, turquoise, pink, teal, violet, gray50
    // or gray25, so going to or from it takes a mapping; matching on spelling fails for those
    // members.
    None, Yellow, BrightGreen, Turquoise, Pink, Blue, Red, DarkBlue, Teal, Green, Violet, DarkRed,
    DarkYellow, Gray50, Gray25, Black, White
};
TRESSEL_ENUM_NAMES(Highlight, "none", "yellow", "brightGreen", "turquoise", "pink", "blue", "red",
                   "darkBlue", "teal", "green", "violet", "darkRed", "darkYellow", "gray50", "gray25",
                   "black", "white");
enum class UnderlineStyle : uint8_t {
    // DoubleWave is "wavyDouble" in WordprocessingML, and the heavy variants in that list have no
    // members of their own here.
    None, Single, Words, Double, Thick, Dotted, Dash, DotDash, DotDotDash, Wave, DoubleWave
};
TRESSEL_ENUM_NAMES(UnderlineStyle, "none", "single", "words", "double", "thick", "dotted", "dash", "dotDash",
                   "dotDotDash", "wave", "doubleWave");
enum class RunVertAlign : uint8_t { Baseline, Superscript, Subscript };
TRESSEL_ENUM_NAMES(RunVertAlign, "baseline", "superscript", "subscript");

// East Asian layout and OpenType features.
enum class CombineBrackets : uint8_t { None, Round, Square, Angle, Curly };
TRESSEL_ENUM_NAMES(CombineBrackets, "none", "round", "square", "angle", "curly");
enum class Ligatures : uint8_t {
    // The sixteen codes cover every combination of four features, ordered by how many are on: None
    // is 0, singles 1 to 4, pairs 5 to 10, triples 11 to 14 and All 15. They are not bit flags:
    // Standard (1) or-ed with Contextual (2) gives 3, which is Historical, while the pair is 5.
    None, Standard, Contextual, Historical, Discretional, StandardContextual, StandardHistorical,
    ContextualHistorical, StandardDiscretional, ContextualDiscretional, HistoricalDiscretional,
    StandardContextualHistorical, StandardContextualDiscretional, StandardHistoricalDiscretional,
    ContextualHistoricalDiscretional, All
};
TRESSEL_ENUM_NAMES(Ligatures, "none", "standard", "contextual", "historical", "discretional",
                   "standardContextual", "standardHistorical", "contextualHistorical",
                   "standardDiscretional", "contextualDiscretional", "historicalDiscretional",
                   "standardContextualHistorical", "standardContextualDiscretional",
                   "standardHistoricalDiscretional", "contextualHistoricalDiscretional", "all");
static_assert(std::size(EnumNames<Ligatures>::v) == 16);
enum class NumberForm : uint8_t { Default, Lining, OldStyle };
TRESSEL_ENUM_NAMES(NumberForm, "default", "lining", "oldStyle");
enum class NumberSpacing : uint8_t { Default, Proportional, Tabular };
TRESSEL_ENUM_NAMES(NumberSpacing, "default", "proportional", "tabular");

// Paragraph, table, row and cell properties.
enum class TabAlign : uint8_t { Left, Center, Right, Decimal, Bar, Clear };
// Clear is no alignment: it removes a tab stop inherited at its position. Bar draws a vertical
// line and does not stop text.
TRESSEL_ENUM_NAMES(TabAlign, "left", "center", "right", "decimal", "bar", "clear");
enum class HeightRule : uint8_t { Auto, AtLeast, Exact };
TRESSEL_ENUM_NAMES(HeightRule, "auto", "atLeast", "exact");
// In WordprocessingML a vMerge element without a value means continue, so Continue and None must
// be kept apart: the first is a mark that is present, the second no mark at all.
enum class VMerge : uint8_t { None, Restart, Continue };
TRESSEL_ENUM_NAMES(VMerge, "none", "restart", "continue");
enum class CellChangeKind : uint8_t { Insertion, Deletion, Merge };
TRESSEL_ENUM_NAMES(CellChangeKind, "insertion", "deletion", "merge");

#undef TRESSEL_ENUM_NAMES

// The number-format name (also its JSON string).
constexpr std::string_view num_fmt_name(NumFmt f) { return enum_name(f); }
// The format whose name equals `name` exactly; `Decimal` for any other text.
NumFmt parse_num_fmt(std::string_view name);

}  // namespace tressel::doc
