#pragma once
// The property set of a form object read as typed values, its placement,
// and the entries of a combo box (from list-item properties, else from the
// document's default script).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

inline constexpr uint64_t kFormScriptLimit = 4194304;
inline constexpr size_t kFormListItemLimit = 1000;
inline constexpr size_t kFormListTextLimit = 1024;

using FormProperties = std::unordered_map<std::string, std::string>;

std::string form_text_property(const FormProperties& p, std::string_view key, std::string_view fallback);
bool form_bool_property(const FormProperties& p, std::string_view key, bool fallback);
// HWPUNIT text to points; an absent key is 0. "INVALID_FORM_POSITION".
Result<float> form_length_property(const FormProperties& p, std::string_view key);
std::optional<doc::AnchorAlign> form_align_property(const FormProperties& p, std::string_view key);
doc::RelativeFrom form_rel_property(const FormProperties& p, std::string_view key, doc::RelativeFrom fallback);

Result<doc::Float> read_form_placement(const model::FormObject& form);

// The InsertString calls of the document's default script, read once per
// conversion and then looked up by form name.
class FormScript {
public:
    struct Call {
        std::string prefix;  // the text before ".InsertString", leading white space removed
        std::string text;    // the decoded string
        int64_t index = 0;
    };
    // "FORM_SCRIPT_LIMIT" when the script inflates to more than 4 MiB.
    static Result<FormScript> read(const std::vector<model::DocumentExtraEntry>& entries);
    bool empty() const { return calls_.empty(); }
    // The calls that name `form` (in script order).
    std::vector<const Call*> calls_for(std::string_view form) const;

private:
    // By prefix without trailing white space.
    std::unordered_map<std::string, std::vector<size_t>> by_name_;
    std::vector<Call> calls_;
};

// The entries of a combo box. "FORM_SCRIPT_LIMIT" or "FORM_LIST_LIMIT".
Result<std::vector<doc::ListItem>> read_form_list_items(const model::FormObject& form,
                                                        const std::vector<model::DocumentExtraEntry>& entries);
// The same with the script read before (`script` is read on first use and
// kept for later forms of the conversion).
Result<std::vector<doc::ListItem>> read_form_list_items(const model::FormObject& form,
                                                        const std::vector<model::DocumentExtraEntry>& entries,
                                                        std::optional<Result<FormScript>>& script);

// The script of one conversion, read when its first combo box needs it.
struct FormScriptState {
    std::optional<Result<FormScript>> script;
};

// The run properties of a form's content control as WordprocessingML.
std::string form_run_properties_xml(const doc::CharProps& props);

// A JSON string literal's content (between the quotes) decoded; lone
// surrogate escapes become U+FFFD. None for anything that is not one.
std::optional<std::string> decode_json_string_content(std::string_view escaped);

}  // namespace mirn::hwp_to_word
