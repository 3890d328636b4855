#pragma once

#include "editor/EditorRules.h"

#include <QDate>
#include <QTime>
#include <QWidget>

class QLabel;

namespace kelvane::ui {

// One tab sheet of the item editor: it moves values between its controls and the editor's state.
class EditorPage : public QWidget {
    Q_OBJECT
public:
    EditorPage(EditorState& state, QWidget* parent);
    // The record into the controls, as the editor loads an item or prepares a new one.
    virtual void load() = 0;
    // The controls into the values the save gathers.
    virtual void gather(EditorValues& values) const = 0;
    // Access that permits viewing only: data controls painted silver and read-only.
    virtual void setViewOnly() {}

protected:
    void markChanged() { m_state.record.Changed = 1; }
    EditorState& m_state;
};

QDate toQDate(TDateTime value);
QTime toQTime(TDateTime value);
TDateTime fromQDate(const QDate& date);
TDateTime fromQTime(const QTime& time);
QString q(const std::string& text);
// The silver of read-only data controls.
void paintSilver(QWidget* widget);
// An indicator label: its text on lime when set, on silver when not.
void showIndicator(QLabel* label, const std::string& text, bool set);

} // namespace kelvane::ui
