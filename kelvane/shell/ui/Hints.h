#pragma once

#include <QString>

namespace kelvane::ui {

// Pop-up hints (tool tips) for the whole application, on or off; on when the program starts.
bool HintsShown();
// Switches them and returns the message that says what changed.
QString ToggleHints();

} // namespace kelvane::ui
