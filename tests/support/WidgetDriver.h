#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QComboBox;
class QDateEdit;
class QDialog;
class QLabel;
class QTimeEdit;

namespace kelvane::test {

// Drives widgets as a user does: mouse clicks and key presses, never values set in code.

// The named control of a window (a warning when there is none).
template <class T = QWidget> T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no control %s", name);
    return found;
}
// A click near the left edge, where a check box's indicator is, whatever room its row gives it.
void click(QWidget* widget);
// A click on the tab of that caption of the window's tab widget named "Tabs".
void clickTab(QWidget& window, const QString& caption);
// Moves a closed list to an entry with the arrow keys.
void choose(QComboBox* box, int index);
// Types a value over what a box holds.
void typeOver(QWidget* box, const QString& text);
// Steps each section of a date or time box to its value with the arrow keys, from section to section with Tab.
void stepDate(QDateEdit* edit, int year, int month, int day);
void stepTime(QTimeEdit* edit, int hour, int minute);
// Runs `steps` in the modal dialog that `open` brings up; the dialog is closed afterwards if still open.
// False when no dialog came up.
bool whileModal(const std::function<void(QDialog&)>& steps, const std::function<void()>& open);
// The same in a test function: a dialog that does not come up fails the test.
void whileOpen(const std::function<void(QDialog&)>& steps, const std::function<void()>& open);

// What a user reads of a text in that format: the text itself when Qt shows it as it stands, else what its
// markup leaves (Qt::AutoText is read as markup when it looks like it, as tool tips always are).
QString shownText(const QString& text, Qt::TextFormat format = Qt::AutoText);
// What a user reads of a label (a message box's text is one).
QString shownText(const QLabel* label);

} // namespace kelvane::test
