#pragma once

#include <QString>

class QWidget;

namespace kelvane::ui {

// Opens Help/kelvane.html of the application folder at a topic, in one help window for the whole program.
void showHelp(const QString& topic, QWidget* parent = nullptr);

} // namespace kelvane::ui
