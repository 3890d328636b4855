/*
 * Edits the item's two required-file lists, AND and OR. Each list is a one-column grid on its own
 * tab, with a check box for deleting the files before a run. The lists are loaded into m_values
 * through InItemDraft and kept in step with the grids: cell edits write into the matching vector,
 * and Delete rebuilds both the vector and the grid. Save copies the check boxes into m_values and
 * hands it to SaveRequiredFiles inside InItemDraft. m_filling keeps the grid's own signals from
 * counting as user edits while fillGrid rewrites it. Cell edits and deletions set Changed on the
 * shared record.
 */
#include "RequiredFilesDialog.h"

#include "shell/ui/HelpWindow.h"
#include "shell/ui/MessageBoxes.h"
#include "store/ItemDraft.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelvane::ui {

RequiredFilesDialog::RequiredFilesDialog(std::int32_t recNo, TSchedRecord& record, QWidget* parent)
    : QDialog(parent), m_recNo(recNo), m_record(record) {
    setWindowTitle(QStringLiteral("Files That Must Exist Before Scheduled Item Is Run"));
    setObjectName(QStringLiteral("RequiredFilesDialog"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("requiredFilesTabs"));
    m_tabs->setToolTip(QStringLiteral("AND: every file of the list must exist.\nOR: one file of the list is enough."));
    layout->addWidget(m_tabs);
    // The AND page is added first, so it is tab 0; deleteRow relies on this order to pick its
    // grid.
    m_andGrid = addListPage(
        QStringLiteral("Required Files Using AND"),
        QStringLiteral("All files in the below list must exist before this scheduled item is run."), "gridAnd",
        m_deleteAnd, "deleteAndFiles",
        QStringLiteral("Type the full path of each file that must exist,\none file per row.  The item runs only "
                       "when\nevery file of this list exists."));
    m_orGrid = addListPage(
        QStringLiteral("Required Files Using OR"),
        QStringLiteral("Only one file in the below list needs to exist for this scheduled item to run."), "gridOr",
        m_deleteOr, "deleteOrFiles",
        QStringLiteral("Type the full path of each file, one file per row.\nThe item runs when at least one file "
                       "of this\nlist exists."));

    auto* buttons = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setToolTip(QStringLiteral("Stores both lists and the delete settings\nand closes this window."));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setToolTip(QStringLiteral("Closes this window without saving."));
    m_delete = new QPushButton(QStringLiteral("Delete"), this);
    m_delete->setObjectName(QStringLiteral("deleteRow"));
    m_delete->setToolTip(QStringLiteral("Removes the selected row from the list\nof the tab shown."));
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("help"));
    help->setToolTip(QStringLiteral("Shows the help for this window."));
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(close);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    connect(m_save, &QPushButton::clicked, this, &RequiredFilesDialog::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_delete, &QPushButton::clicked, this, &RequiredFilesDialog::deleteRow);
    connect(help, &QPushButton::clicked, this, [this] { showHelp(QStringLiteral("Files_That_Must_Exist"), this); });

    const std::optional<std::string> unreadable =
        InItemDraft(m_recNo, [&] { return LoadRequiredFilesValues(m_recNo, m_record, m_values); });
    fillGrid(m_andGrid, m_values.andSlots);
    fillGrid(m_orGrid, m_values.orSlots);
    m_deleteAnd->setChecked(m_values.deleteAnd);
    m_deleteOr->setChecked(m_values.deleteOr);
    if (unreadable) {
        // Blank grids saved over lists that could not be read would wipe them.
        for (QWidget* w : {static_cast<QWidget*>(m_save), static_cast<QWidget*>(m_delete),
                           static_cast<QWidget*>(m_andGrid), static_cast<QWidget*>(m_orGrid)})
            w->setEnabled(false);
        // The message is shown over the parent window, because this dialog is not on screen until
        // exec().
        MessageBoxes::information(parent, QString::fromStdString(*unreadable));
    }
    resize(640, 420);
}

QTableWidget* RequiredFilesDialog::addListPage(const QString& tabTitle, const QString& text, const char* name,
                                               QCheckBox*& deleteBox, const char* deleteName, const QString& listHint) {
    auto* page = new QWidget(m_tabs);
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(text, page);
    label->setObjectName(QStringLiteral("%1Text").arg(QLatin1String(name)));
    label->setToolTip(listHint);
    layout->addWidget(label);
    // The grid starts with no rows; fillGrid sets the row count from the loaded list.
    auto* grid = new QTableWidget(0, 1, page);
    grid->setObjectName(QLatin1String(name));
    grid->setToolTip(listHint);
    grid->setHorizontalHeaderLabels({QStringLiteral("Full Path Of Files")});
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(grid, 1);
    deleteBox = new QCheckBox(QStringLiteral("Delete all files in above list from their stored location (from disk) "
                                             "just before scheduled item starts."),
                              page);
    deleteBox->setObjectName(QLatin1String(deleteName));
    deleteBox->setToolTip(QStringLiteral("When checked, the files of this list that exist are\ndeleted from disk as "
                                         "the scheduled item starts."));
    layout->addWidget(deleteBox);
    m_tabs->addTab(page, tabTitle);
    // The lambda captures this grid, so one handler serves both lists and cellsOf picks the
    // matching vector.
    connect(grid, &QTableWidget::cellChanged, this, [this, grid](int row, int) { cellEdited(grid, row); });
    return grid;
}

void RequiredFilesDialog::fillGrid(QTableWidget* grid, const std::vector<std::string>& cells) {
    // Any cellChanged raised while the rows are rewritten is ignored by cellEdited, so loading or
    // redrawing does not mark the record changed.
    m_filling = true;
    grid->setRowCount(static_cast<int>(cells.size()));
    for (int row = 0; row < grid->rowCount(); ++row)
        grid->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(cells[static_cast<std::size_t>(row)])));
    m_filling = false;
}

std::vector<std::string>& RequiredFilesDialog::cellsOf(QTableWidget* grid) {
    // Any grid other than the AND grid maps to the OR list.
    return grid == m_andGrid ? m_values.andSlots : m_values.orSlots;
}

void RequiredFilesDialog::cellEdited(QTableWidget* grid, int row) {
    if (m_filling || row < 0)
        return;
    std::vector<std::string>& cells = cellsOf(grid);
    // The vector grows to reach the edited row. For example, a 3-entry list edited at row 5
    // becomes 6 entries, with rows 3 and 4 blank.
    if (static_cast<std::size_t>(row) >= cells.size())
        cells.resize(static_cast<std::size_t>(row) + 1);
    const QTableWidgetItem* item = grid->item(row, 0);
    // A row without a cell item counts as an empty path.
    cells[static_cast<std::size_t>(row)] = item ? item->text().toStdString() : std::string();
    m_record.Changed = 1;
}

void RequiredFilesDialog::deleteRow() {
    // Tab 0 is the AND page; any other tab means the OR grid.
    QTableWidget* grid = m_tabs->currentIndex() == 0 ? m_andGrid : m_orGrid;
    const int row = grid->currentRow();
    if (row < 0)
        return;
    std::vector<std::string>& cells = cellsOf(grid);
    // The grid is refilled from whatever RemoveRequiredFileSlot returns, and the cursor is put
    // back at the same row index.
    cells = RemoveRequiredFileSlot(cells, static_cast<std::size_t>(row));
    fillGrid(grid, cells);
    grid->setCurrentCell(row, 0);
    m_record.Changed = 1;
}

void RequiredFilesDialog::save() {
    // The check boxes are read only here, so toggling them does not set Changed, and Close drops
    // the toggle.
    m_values.deleteAnd = m_deleteAnd->isChecked();
    m_values.deleteOr = m_deleteOr->isChecked();
    // On failure the message is shown and the dialog stays open with the edits intact; accept()
    // follows only a successful save.
    if (auto message = InItemDraft(m_recNo, [&] { return SaveRequiredFiles(m_recNo, m_values, m_record); })) {
        MessageBoxes::information(this, QString::fromStdString(*message));
        return;
    }
    accept();
}

} // namespace kelvane::ui
