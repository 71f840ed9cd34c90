#pragma once
// Helpers of the HWPX element writer tests: write into a fresh part
// writer, read the text back through the section reader.

#include <gtest/gtest.h>

#include <string>

#include "model/model.h"
#include "parser/hwpx/section.h"
#include "serializer/hwpx/xml.h"

namespace drel::serializer::hwpx::testing {

// The text one writer call leaves in a fresh part writer.
template <class F>
std::string written(F&& write) {
    XmlWriter w = part_writer();
    auto r = write(w);
    EXPECT_TRUE(r) << (r ? "" : r.error().detail);
    return w.take();
}

// A section part holding one paragraph with `run_content` in its run.
inline std::string section_with_run(const std::string& run_content) {
    return "<hs:sec xmlns:hs=\"http://www.hancom.co.kr/hwpml/2011/section\" "
           "xmlns:hp=\"http://www.hancom.co.kr/hwpml/2011/paragraph\" "
           "xmlns:hc=\"http://www.hancom.co.kr/hwpml/2011/core\"><hp:p><hp:run>" +
           run_content + "</hp:run></hp:p></hs:sec>";
}

// The controls read back from `run_content`.
inline std::vector<model::Control> read_back_controls(const std::string& run_content) {
    auto s = drel::hwpx::read_section_xml(section_with_run(run_content));
    EXPECT_TRUE(s) << (s ? "" : model::to_string(s.error())) << "\n" << run_content;
    if (!s || s->paragraphs.empty()) return {};
    return s->paragraphs[0].controls;
}

}  // namespace drel::serializer::hwpx::testing
