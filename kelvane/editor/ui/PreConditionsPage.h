#pragma once

#include "EditorPage.h"

class QLineEdit;

namespace kelvane::ui {

// "Pre-Existing Conditions": files that must exist, minimum free disk space, and how often an item with
// such conditions runs.
class PreConditionsPage : public EditorPage {
    Q_OBJECT
public:
    PreConditionsPage(EditorState& state, QWidget* parent);
    void load() override;
    void gather(EditorValues& values) const override;
    void setViewOnly() override;

private:
    void refreshIndicators();

    QLabel* m_filesIndicator = nullptr;
    QLabel* m_diskIndicator = nullptr;
    QLineEdit* m_maxRuns = nullptr;
    QLineEdit* m_totalRuns = nullptr;
};

} // namespace kelvane::ui
