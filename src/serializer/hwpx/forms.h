#pragma once
// Form objects of the section parts: push buttons, check boxes, combo
// boxes, radio buttons and edit boxes. Every attribute comes from the form
// object's fields or its property map (the names of the HWP form parameter
// text); an absent property takes its fixed default.

#include <string_view>
#include <vector>

#include "model/model.h"
#include "serializer/hwpx/xml.h"

namespace drel::serializer::hwpx {

// The whole form element (hp:btn, hp:checkBtn, hp:comboBox, hp:radioBtn,
// hp:edit).
XmlResult write_form_object_xml(XmlWriter& w, const model::FormObject& form);

// The item values of a combo box: "listItem0", "listItem1", ... up to the
// first absent index.
std::vector<std::string_view> collect_combo_list_items(const model::FormObject& form);

}  // namespace drel::serializer::hwpx
