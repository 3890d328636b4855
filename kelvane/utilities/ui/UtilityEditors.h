#pragma once

#include "utilities/ItemUtilities.h"

#include <cstdint>

class QWidget;

namespace kelvane::ui {

// Opens the definition editor of a utility for an item, modally; true when the user saved the definition
// (a utility without an editor has nothing to save and counts as saved).
bool EditUtilityDefinition(UtilityEditor editor, std::int32_t recNo, QWidget* parent);

} // namespace kelvane::ui
