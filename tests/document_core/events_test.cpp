/*
 * Pins how document events become JSON and how edits fill and drain the queue in core.events. A
 * successful insertion appends an event, and end_batch returns the queue in edit order and empties
 * it. Between begin_batch and end_batch an edited section stays dirty, and end_batch clears that
 * mark; outside a batch the edit clears it itself.
 */
#include <gtest/gtest.h>

#include "document_core/events.h"
#include "document_core/object_ops.h"
#include "editing_fixtures.h"

namespace drel::core {
namespace {

TEST(DocumentEvents, JsonOfEachValueCount) {
    struct Case {
        DocumentEvent event;
        const char* json;
    };
    // The kind decides which of the four numbers are written and under what key. PictureInserted
    // carries 99, 99 in the last two so that a leak of unused numbers into the JSON would show.
    const Case cases[] = {
        {{DocumentEventKind::CellTextChanged, {0, 3, 0, 5}}, R"({"type":"CellTextChanged","section":0,"para":3,"ctrl":0,"cell":5})"},
        {{DocumentEventKind::PictureInserted, {1, 2, 99, 99}}, R"({"type":"PictureInserted","section":1,"para":2})"},
        {{DocumentEventKind::ParagraphSplit, {0, 1, 7, 0}}, R"({"type":"ParagraphSplit","section":0,"para":1,"offset":7})"},
        {{DocumentEventKind::TextDeleted, {0, 1, 2, 3}}, R"({"type":"TextDeleted","section":0,"para":1,"offset":2,"count":3})"},
        {{DocumentEventKind::HtmlImported, {4, 5, 0, 0}}, R"({"type":"HtmlImported","section":4,"para":5})"},
    };
    for (const auto& c : cases) EXPECT_EQ(event_to_json(c.event), c.json);
    EXPECT_EQ(events_to_json({}), R"({"ok":true,"events":[]})");
    EXPECT_EQ(events_to_json({cases[1].event, cases[4].event}),
              R"({"ok":true,"events":[{"type":"PictureInserted","section":1,"para":2},{"type":"HtmlImported","section":4,"para":5}]})");
}

TEST(DocumentEvents, BeginThenEndIsEmpty) {
    DocumentCore core = testing::loaded_sample();
    EXPECT_EQ(begin_batch(core), R"({"ok":true})");
    EXPECT_TRUE(core.batch_mode);
    EXPECT_EQ(end_batch(core), R"({"ok":true,"events":[]})");
    EXPECT_FALSE(core.batch_mode);
}

TEST(DocumentEvents, BatchDefersPaginationAndKeepsOrder) {
    DocumentCore core = testing::loaded_sample();
    begin_batch(core);
    ShapeRequest r;
    r.width = 9000;
    r.height = 6750;
    ASSERT_TRUE(insert_shape(core, 0, 0, 0, r));
    EXPECT_TRUE(core.dirty_sections[0]);  // not paginated yet
    ASSERT_TRUE(insert_shape(core, 0, 1, 0, r));
    EXPECT_EQ(core.events.size(), 2u);
    // value() requires end_batch to succeed; the queue is gone after this call, so the text is
    // kept for the comparison.
    const std::string json = end_batch(core).value();
    EXPECT_EQ(json, R"({"ok":true,"events":[{"type":"PictureInserted","section":0,"para":0},)"
                    R"({"type":"PictureInserted","section":0,"para":1}]})");
    EXPECT_FALSE(core.dirty_sections[0]);
    EXPECT_TRUE(core.events.empty());
}

TEST(DocumentEvents, EndWithoutBeginReturnsEventsSinceLoad) {
    DocumentCore core = testing::loaded_sample();
    ShapeRequest r;
    // A width alone is enough for the insertion to succeed, unlike the request with neither size
    // in FailedCommandQueuesNothing.
    r.width = 100;
    ASSERT_TRUE(insert_shape(core, 0, 0, 0, r));
    EXPECT_FALSE(core.dirty_sections[0]);  // paginated at once
    // Events are queued outside a batch too, and loading itself leaves none behind, so just the
    // insertion comes back.
    EXPECT_EQ(end_batch(core), R"({"ok":true,"events":[{"type":"PictureInserted","section":0,"para":0}]})");
}

TEST(DocumentEvents, FailedCommandQueuesNothing) {
    DocumentCore core = testing::loaded_sample();
    ShapeRequest r;
    EXPECT_FALSE(insert_shape(core, 0, 0, 0, r));  // 0 × 0
    EXPECT_FALSE(insert_table(core, 5, 0, 0, 1, 1));
    EXPECT_TRUE(core.events.empty());
}

}  // namespace
}  // namespace drel::core
