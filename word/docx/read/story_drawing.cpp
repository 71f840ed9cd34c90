// The drawing reader of the stories.
#include <string>

#include "docx/read/drawing_reader.h"
#include "docx/read/story_reader.h"
#include "docx/xml_write.h"

namespace tressel::docx {

std::vector<doc::InlineObject> read_drawing_objects(StoryReader& story, const XmlElement& e, size_t depth) {
    std::vector<doc::InlineObject> out;
    if (depth > kStoryMaxDepth) {
        story.too_deep();
        return out;
    }
    doc::obj::Opaque o;
    o.format = std::string(e.name.view());
    write_xml_element(e, o.xml);
    story.unread(e.name.view());
    out.push_back({std::move(o)});
    return out;
}

}  // namespace tressel::docx
