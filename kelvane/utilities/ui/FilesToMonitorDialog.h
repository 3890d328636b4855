#pragma once

#include "utilities/FilesToMonitor.h"

#include <QDialog>
#include <cstdint>
#include <vector>

class QPushButton;
class QTableWidget;

namespace kelvane::ui {

// "Files To Monitor": the files an item checks for changes, with their last-write and creation times and
// size as recorded when the list is saved. exec() returns Saved after Save, Cancelled after Cancel, and 0
// when the window is closed otherwise (Escape, the close box).
class FilesToMonitorDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int Saved = 4003;
    static constexpr int Cancelled = 4004;

    explicit FilesToMonitorDialog(std::int32_t recNo, QWidget* parent = nullptr);

private:
    void fillGrid();
    void showRow(int row);
    void cellEdited(int row, int column);
    void commitTypedCell();
    void browse();
    void moveUp();
    void moveDown();
    void deleteRow();
    void save();

    std::int32_t m_recNo;
    std::vector<MonitorEntry> m_entries;
    bool m_filling = false;
    QTableWidget* m_grid = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace kelvane::ui
