/*
 * Converts between the editor's TDateTime values and Qt's date and time types, and holds styling
 * helpers shared by the editor pages; the EditorPage constructor only binds the shared editor
 * state.
 */
#include "EditorPage.h"

#include <QLabel>

namespace kelvane::ui {

EditorPage::EditorPage(EditorState& state, QWidget* parent) : QWidget(parent), m_state(state) {}

QDate toQDate(TDateTime value) {
    const DateParts p = DecodeDateTime(value);
    return QDate(p.year, p.month, p.day);
}

// Only the hour and minute are carried over, so any seconds in the value come out as zero.
QTime toQTime(TDateTime value) {
    const DateParts p = DecodeDateTime(value);
    return QTime(p.hour, p.minute);
}

TDateTime fromQDate(const QDate& date) {
    return EncodeDate(date.year(), date.month(), date.day());
}

TDateTime fromQTime(const QTime& time) {
    return EncodeTime(time.hour(), time.minute());
}

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// The control is disabled as well as coloured, so it cannot be edited.
void paintSilver(QWidget* widget) {
    widget->setStyleSheet(QStringLiteral("background-color: silver;"));
    widget->setEnabled(false);
}

void showIndicator(QLabel* label, const std::string& text, bool set) {
    label->setText(q(text));
    label->setAutoFillBackground(true);
    label->setStyleSheet(set ? QStringLiteral("background-color: lime; padding: 2px;")
                             : QStringLiteral("background-color: silver; padding: 2px;"));
}

} // namespace kelvane::ui
