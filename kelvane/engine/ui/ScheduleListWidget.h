#pragma once

#include "engine/DueCheck.h"
#include "engine/ScheduleList.h"
#include "engine/ui/SelectedItemPanel.h"
#include "users/UserRights.h"

#include <QWidget>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QTableView;

namespace kelvane::ui {

class ScheduleListModel;

// The scheduled items of the main window: the warning line, the grid over the schedule list, the selected
// item's panel, and the commands on the list and its items. The list is reloaded from the table by the
// commands, by the changes kelvanectl tells, and by the due check that the window's timer runs over it.
class ScheduleListWidget : public QWidget {
    Q_OBJECT

public:
    ScheduleListWidget(const PanelCommands& commands, QWidget* parent = nullptr);

    ScheduleList& scheduleList() { return m_list; }
    // The selected entry (1, 2, ...; 0 when none) and what the panel shows of it.
    void selectEntry(int index);
    int selectedEntry() const;
    const SelectedItemInfo& selectedItem() const { return m_selected; }

    // Start-up: a fresh due-check state that knows the last check of kelvane's previous run, then the sort
    // settings and the whole list read anew.
    void startDueChecks();
    void load();
    // One due check: `launch` starts a due item; the list shows what the check changed.
    void checkDue(const std::function<void(std::int32_t)>& launch);
    void refreshList(int code, const std::vector<std::int32_t>& recNos = {});
    // A change told by kelvanectl; false when the line is none. A table error leaves a reload pending.
    bool applyChangeMessage(const std::string& line);
    // A run of the item ended: the panel shows its result when it is the selected one.
    void runEnded(std::int32_t recNo);
    // Runs start and end without the window knowing: Stop Run follows at each check.
    void updateRunning();
    // After any change of the list: repaint the grid and refill the panel.
    void listChanged();
    // Refills the panel, as after a login.
    void showSelectedItemInfo();
    void clearPanel();
    // A locked window's grid takes no clicks.
    void setLocked(bool locked);
    void showWarning(const QString& text);
    QString warningText() const;

    // The commands on the list and its items.
    void addItem();
    void viewSelected();
    void suspendSelected();
    void deleteSelected();
    void customDatesOfSelected();
    void duplicateSelected();
    void documentationOfSelected();
    void runSelected();
    void endRestartsOfSelected();
    void stopRunOfSelected();
    void logsOfSelected();
    void printItems();
    void exportList();
    void showSortOptions();
    void applySortSettings(const SortSettings& settings);

signals:
    // The selected item, or what is known of it, changed: the commands that can be used follow.
    void selectedItemChanged();
    // A right click on the grid, with the row under it selected.
    void contextMenuRequested(const QPoint& globalPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The selected item's number when the user may run `command` on it; otherwise says why, and nullopt.
    std::optional<std::int32_t> permittedSelection(ItemCommand command);
    // One message for an item command that met a table error; the list stays as it was.
    void commandFailed(const char* what, const std::exception& cause);
    // The warning that the list cannot hold every item, when it cannot.
    void showItemsNotShown();
    // The schedule table could not be read: warn once; the due check keeps trying.
    void tableUnavailable();
    void tableAvailable();

    ScheduleList m_list;
    DueCheckState m_dueCheck;
    SelectedItemInfo m_selected;
    bool m_locked = false;
    bool m_tableWarning = false;
    QFrame* m_warningPanel = nullptr;
    QLabel* m_warning = nullptr;
    ScheduleListModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    SelectedItemPanel* m_panel = nullptr;
};

} // namespace kelvane::ui
