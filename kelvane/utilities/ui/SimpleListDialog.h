#pragma once

#include "editor/ItemSave.h"
#include "utilities/SimpleRunList.h"

#include <QDialog>
#include <cstdint>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kelvane::ui {

// "Simple List Of Programs To Run": the programs that run one after another once the item has finished.
// exec() returns Accepted after "Save" (hasPrograms() then says whether the saved list holds a program) and
// Rejected after Cancel, Esc or the window's close button; with unsaved changes the user is asked first.
class SimpleListDialog : public QDialog {
    Q_OBJECT
public:
    SimpleListDialog(std::int32_t recNo, EditorMode mode, QWidget* parent = nullptr);
    bool hasPrograms() const { return m_hasPrograms; }
    void reject() override;

private:
    void fillGrid();
    void selectRow(std::size_t row);
    void currentRowChanged(int row);
    void cellEdited(int row, int column);
    void storeBoxes();
    void showBoxes();
    void updateTestRun();
    void chooseProgram();
    void browseFolder();
    void moveUp();
    void moveDown();
    void deleteRow();
    void afterMove(std::size_t current, bool moved);
    void testRun();
    void save();

    std::int32_t m_recNo;
    EditorMode m_mode;
    std::vector<SimpleProgram> m_rows;
    std::size_t m_current = 0;
    bool m_filling = false;
    bool m_changed = false;
    bool m_hasPrograms = false;
    QTableWidget* m_grid = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_parameters = nullptr;
    QLineEdit* m_workingDir = nullptr;
    QPushButton* m_testRun = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace kelvane::ui
