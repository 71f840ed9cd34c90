/*
 * Turns raw bytes into one JSON value and checks the layout's version. The parser reports values,
 * keys, openings and closings to StrictBuilder, which puts each value into the root or the
 * innermost open container on its stack. An event that returns false stops the parse, and
 * read_positioned_layout turns that into "Invalid IR".
 */
#include "smart_export/input.h"

#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace drel::smart_export {

namespace {

// Builds the value from parser events without recursion, refusing too deep
// nesting and repeated keys as they arrive.
class StrictBuilder {
public:
    StrictBuilder(Json& root, size_t nesting_limit) : root_(root), nesting_limit_(nesting_limit) {}

    bool null() { return value(Json(nullptr)); }
    bool boolean(bool v) { return value(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return value(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return value(Json(v)); }
    bool string(std::string& v) { return value(Json(std::move(v))); }
    bool binary(Json::binary_t&) { return false; }

    bool start_object(size_t) { return open(Json::object()); }
    bool start_array(size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& k) {
        Json* top = stack_.back();
        if (top->contains(k)) return false;
        key_ = std::move(k);
        return true;
    }

    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    bool value(Json v) {
        put(std::move(v));
        return true;
    }
    // Stacked pointers stay valid because a container gets its next element only after the
    // previous child was closed and popped, so a growing array never moves an open child.
    Json* put(Json v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Json* top = stack_.back();
        if (top->is_array()) {
            top->push_back(std::move(v));
            return &top->back();
        }
        // The pending key is used up as soon as its value is placed, even an opening object, so
        // nested keys can share the one field.
        return &((*top)[std::move(key_)] = std::move(v));
    }
    bool open(Json v) {
        // With a limit of 128, the 129th open container is refused; plain values do not count.
        if (stack_.size() >= nesting_limit_) return false;
        stack_.push_back(put(std::move(v)));
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }
    Json& root_;
    size_t nesting_limit_;
    std::vector<Json*> stack_;
    std::string key_;
};

}  // namespace

Result<Json> read_positioned_layout(std::span<const uint8_t> bytes, size_t nesting_limit) {
    if (bytes.size() > kInputLimit) return fail("IR limit");
    // Checked here because the JSON parser itself would skip these three bytes.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return fail("Invalid IR");
    Json root;
    StrictBuilder builder(root, nesting_limit);
    const bool ok = Json::sax_parse(bytes.begin(), bytes.end(), &builder, Json::input_format_t::json, true, false);
    if (!ok) return fail("Invalid IR");
    return root;
}

Status check_layout_version(const Json& input) {
    if (unsigned_member(input, "version") != 1u) return fail("Unsupported IR");
    return {};
}

}  // namespace drel::smart_export
