#pragma once

#include <QString>

class QLabel;
class QMessageBox;
class QWidget;

namespace kelvane::ui {

// Text a user typed (titles, commands, parameters, descriptions, file names, user ids) is shown as typed.
// Labels, message boxes and tool tips read text that merely looks like markup as rich text (Qt::AutoText):
// "<b>x</b>" would show bold, "&amp;" as "&", and "<img src=...>" would load a file. Every window of
// kelvane and of the controller shows such text through these.

// A label that shows its text as it stands; `name` is the object name tests find it by.
QLabel* TextLabel(QWidget* parent, const char* name = nullptr, const QString& text = QString());
// The same for a label made elsewhere.
void ShowAsText(QLabel* label);
// A message box's text and informative text as they stand (its labels would also open a link's address);
// called once both texts are set.
void ShowAsText(QMessageBox& box);
// Rich text that shows `text` as it stands, blanks and line breaks kept: a tool tip, or a piece of a report
// that is rich text for its layout.
QString HtmlOfText(const QString& text);

} // namespace kelvane::ui
