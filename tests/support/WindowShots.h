#pragma once

class QWidget;

namespace kelvane::test {

// With KELVANE_SCREENSHOT_DIR set, saves a picture of the window there as <name>.png, showing it first
// (at its preferred size) when it is not shown yet. Without it, does nothing.
void saveScreenshot(QWidget& window, const char* name);

} // namespace kelvane::test
