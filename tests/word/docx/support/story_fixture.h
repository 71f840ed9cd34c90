#pragma once
// A package of small story parts read by the story reader alone: the main
// part and any other part are given as their root's children, relationships
// of the main part as (id, type word, target) triples.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "docx/read/read_state.h"
#include "minimal_docx.h"
#include "word/doc/document.h"

namespace tressel::docx::testing {

struct StoryRel {
    std::string id, kind, target;  // kind: the last word of the relationship type
    bool external = false;
};

struct StoryFixture {
    PartMap parts;
    std::vector<StoryRel> rels;
    ReadReport report;
    doc::WordDocument doc = doc::new_word_document();

    void add_part(const std::string& name, std::string_view root, const std::string& children) {
        const std::string xml = minimal_root(root) + children + "</" + std::string(root) + ">";
        parts.insert(name, std::make_shared<const std::vector<uint8_t>>(xml.begin(), xml.end()));
    }
    void add_raw(const std::string& name, const std::string& xml) {
        parts.insert(name, std::make_shared<const std::vector<uint8_t>>(xml.begin(), xml.end()));
    }
    // Adds a part beside the main part with a relationship of the given kind.
    void add_related(const std::string& id, const std::string& kind, const std::string& file, std::string_view root,
                     const std::string& children) {
        add_part("word/" + file, root, children);
        rels.push_back({id, kind, file});
    }

    // Children of `w:document` before its body (a page background).
    std::string before_body;

    // Reads `body` (children of `w:body`) with the parts added so far.
    const doc::WordDocument& read(const std::string& body) {
        add_part("word/document.xml", "w:document", before_body + "<w:body>" + body + "</w:body>");
        std::string r = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        for (const StoryRel& rel : rels)
            r += "<Relationship Id=\"" + rel.id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                 "relationships/" + rel.kind + "\" Target=\"" + rel.target + "\"" +
                 (rel.external ? " TargetMode=\"External\"" : "") + "/>";
        r += "</Relationships>";
        add_raw("word/_rels/document.xml.rels", r);
        ReadState state{parts, {}, "word/document.xml", read_relationships(parts, "word/document.xml"), {}, report};
        read_stories(state, doc);
        return doc;
    }
};

inline const doc::Paragraph& para(const doc::BlockList& blocks, size_t i) {
    static const doc::Paragraph none;
    if (i >= blocks.size()) {
        ADD_FAILURE() << "no block " << i;
        return none;
    }
    const auto* p = std::get_if<doc::Paragraph>(&blocks[i]->v);
    if (!p) {
        ADD_FAILURE() << "block " << i << " is not a paragraph";
        return none;
    }
    return *p;
}

inline const doc::Table& table(const doc::BlockList& blocks, size_t i) {
    static const doc::Table none;
    if (i >= blocks.size() || !std::holds_alternative<doc::Table>(blocks[i]->v)) {
        ADD_FAILURE() << "block " << i << " is not a table";
        return none;
    }
    return std::get<doc::Table>(blocks[i]->v);
}

template <class T>
std::vector<const T*> objects_of(const doc::Paragraph& p) {
    std::vector<const T*> out;
    for (const doc::InlineObject& o : p.objects)
        if (const auto* v = std::get_if<T>(&o.v)) out.push_back(v);
    return out;
}

}  // namespace tressel::docx::testing
