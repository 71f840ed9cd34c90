#pragma once
// The look of a chart part's elements read into a chart formatting: the
// style number and one area format each for the chart area, the plot area,
// the title, the legend and every series. Only explicit RGB colours are
// taken; scheme colours, patterns, pictures and other effects leave the
// fields absent. A formatting that the acceptance test refuses is dropped
// whole.

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// From the root ("c:chartSpace") of a chart part.
doc::ChartFormatting read_chart_formatting(const XmlElement& root);

// The format an element's "c:spPr", "c:txPr", "c:layout" and "c:overlay"
// give; none gives the empty format.
doc::ChartAreaFormat read_chart_area_format(const XmlElement* e);

}  // namespace tressel::docx
