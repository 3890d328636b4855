#pragma once

#include "EditorPage.h"

class QCheckBox;
class QLineEdit;

namespace kelvane::ui {

// "Logs": which runs are logged and how many log entries are kept.
class LogsPage : public EditorPage {
    Q_OBJECT
public:
    LogsPage(EditorState& state, QWidget* parent);
    void load() override;
    void gather(EditorValues& values) const override;
    void setViewOnly() override;

private:
    QCheckBox* m_logOk = nullptr;
    QCheckBox* m_logBad = nullptr;
    QLineEdit* m_maxLogs = nullptr;
};

} // namespace kelvane::ui
