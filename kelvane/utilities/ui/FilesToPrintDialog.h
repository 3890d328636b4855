#pragma once

#include "utilities/FilesToPrint.h"

#include <QDialog>
#include <cstdint>
#include <vector>

class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kelvane::ui {

// "Files Scheduled To Print": the files and the folders an item prints, each with its number of copies.
// exec() returns Accepted after a completed save, Rejected otherwise.
class FilesToPrintDialog : public QDialog {
    Q_OBJECT
public:
    explicit FilesToPrintDialog(std::int32_t recNo, QWidget* parent = nullptr);

private:
    QTableWidget* addGridPage(const QString& tabTitle, const QString& pathHeader, const char* gridName,
                              const char* browseName, const QString& gridHint, const QString& browseHint);
    std::vector<PrintEntry>& rowsOf(const QTableWidget* grid);
    QTableWidget* visibleGrid() const;
    void showLists();
    void fillGrid(QTableWidget* grid);
    void showRow(QTableWidget* grid, int row);
    void cellEdited(QTableWidget* grid, int row, int column);
    void commitTypedCell();
    void browse(QTableWidget* grid);
    void moveUp();
    void moveDown();
    void deleteRow();
    void save();

    std::int32_t m_recNo;
    PrintLists m_lists;
    bool m_filling = false;
    QTabWidget* m_tabs = nullptr;
    QTableWidget* m_files = nullptr;
    QTableWidget* m_folders = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace kelvane::ui
