#pragma once

#include "engine/ScheduleList.h"

#include <QGroupBox>
#include <string>

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kelvane::ui {

// The commands the panel's buttons stand for: a click triggers one, and a button is enabled while its
// command is.
struct PanelCommands {
    QAction* documentation = nullptr;
    QAction* customDates = nullptr;
    QAction* endRestarts = nullptr;
    QAction* stopRun = nullptr;
};

// "Selected Item": what the main window shows of the selected item (ShowSelectedItemInfo), with the
// buttons of its commands. It changes nothing itself.
class SelectedItemPanel : public QGroupBox {
    Q_OBJECT

public:
    SelectedItemPanel(const PanelCommands& commands, QWidget* parent = nullptr);

    void showItem(const SelectedItemInfo& info);
    void clear();

private:
    std::string m_description; // as the zoom shows it
    QLabel* m_recNo = nullptr;
    QLabel* m_author = nullptr;
    QLabel* m_command = nullptr;
    QLabel* m_preConditions = nullptr;
    QLabel* m_missedRuns = nullptr;
    QLabel* m_lastResult = nullptr;
    QPlainTextEdit* m_descriptionView = nullptr;
    QPushButton* m_zoomButton = nullptr;
};

} // namespace kelvane::ui
