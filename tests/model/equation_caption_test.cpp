// An equation's caption is part of the paragraph tree: the deep walk reaches it.
#include <gtest/gtest.h>

#include "model/model.h"
#include "model/walk.h"

namespace drel::model {
namespace {

TEST(EquationCaption, DeepWalkVisitsCaptionBeforeHolder) {
    HwpParagraph caption_para;
    caption_para.text = "caption";
    Caption caption;
    caption.paragraphs.push_back(caption_para);
    Equation eq;
    eq.caption = caption;

    HwpParagraph holder;
    holder.text = "holder";
    holder.controls.push_back(Control::make<ControlKind::Equation>(std::move(eq)));
    std::vector<HwpParagraph> list{holder};

    std::vector<std::string> seen;
    for_each_paragraph_deep(std::as_const(list), [&](const HwpParagraph& p) { seen.push_back(p.text); });
    EXPECT_EQ(seen, (std::vector<std::string>{"caption", "holder"}));
}

}  // namespace
}  // namespace drel::model
