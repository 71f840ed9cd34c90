/*
 * Writes each building block as one JSON line and feeds the lines to a running hash. The order of
 * blocks counts, so moving a block changes the result.
 */
#include "docx/glossary_fingerprint.h"

#include "docx/package.h"
#include "word/doc/json.h"
#include "word/doc/serialize.h"

namespace tressel::docx {

std::string glossary_fingerprint(std::span<const doc::BuildingBlock> glossary) {
    FnvHasher h;
    for (const doc::BuildingBlock& b : glossary) {
        auto list = [](const std::vector<std::string>& items) {
            doc::Json a = doc::Json::array();
            for (const std::string& s : items) a.push_back(s);
            return a;
        };
        doc::Json o = doc::Json::object();
        o["name"] = b.name;
        o["gallery"] = b.gallery;
        o["category"] = b.category;
        o["description"] = b.description;
        o["guid"] = b.guid;
        o["style"] = b.style;
        // Goes in as an array in stored order, so reordering the types changes the fingerprint
        // too.
        o["types"] = list(b.types);
        o["behaviors"] = list(b.behaviors);
        o["blocks"] = doc::serialize_block_list(b.blocks);
        std::string line;
        doc::write_json(line, o);
        // The newline marks where one block's text ends.
        line.push_back('\n');
        h.feed(line);
    }
    return h.hex();
}

}  // namespace tressel::docx
