#pragma once

#include "EditorPage.h"

class QCheckBox;
class QSpinBox;
class QComboBox;
class QLineEdit;

namespace kelvane::ui {

// "Process Control": the time limit of a run, how its window shows, tracking, several instances and the
// grace delay.
class ProcessControlPage : public EditorPage {
    Q_OBJECT
public:
    ProcessControlPage(EditorState& state, QWidget* parent);
    void load() override;
    void gather(EditorValues& values) const override;
    // A new command presets how its window shows.
    void presetDisplayOption(const QString& command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_maxSeconds = nullptr;
    QComboBox* m_show = nullptr;
    QCheckBox* m_track = nullptr;
    QCheckBox* m_multiple = nullptr;
    QCheckBox* m_grace = nullptr;
    QSpinBox* m_graceMinutes = nullptr;
    QString m_command;
};

} // namespace kelvane::ui
