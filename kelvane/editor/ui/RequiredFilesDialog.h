#pragma once

#include "editor/RequiredFiles.h"
#include "store/SchedRecord.h"

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kelvane::ui {

// "Files That Must Exist Before Scheduled Item Is Run": the item's AND and OR lists of required files. Save
// stores both lists and sets FEXIST_AND, FEXIST_OR, DEL_AND_F and DEL_OR_F in the record; Close keeps them.
class RequiredFilesDialog : public QDialog {
    Q_OBJECT
public:
    RequiredFilesDialog(std::int32_t recNo, TSchedRecord& record, QWidget* parent = nullptr);

private:
    QTableWidget* addListPage(const QString& tabTitle, const QString& text, const char* name, QCheckBox*& deleteBox,
                              const char* deleteName, const QString& listHint);
    void fillGrid(QTableWidget* grid, const std::vector<std::string>& cells);
    std::vector<std::string>& cellsOf(QTableWidget* grid);
    void cellEdited(QTableWidget* grid, int row);
    void deleteRow();
    void save();

    std::int32_t m_recNo;
    TSchedRecord& m_record;
    RequiredFilesValues m_values;
    bool m_filling = false;
    QTabWidget* m_tabs = nullptr;
    QTableWidget* m_andGrid = nullptr;
    QTableWidget* m_orGrid = nullptr;
    QCheckBox* m_deleteAnd = nullptr;
    QCheckBox* m_deleteOr = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace kelvane::ui
