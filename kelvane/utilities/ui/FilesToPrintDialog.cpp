/*
 * Edits two lists of record m_recNo, files and directories to print, each in its own tab holding a
 * path and quantity grid built by addGridPage. m_lists holds both lists, and rowsOf maps a grid
 * pointer to its list, so cellEdited and browse work on whichever grid they are given while the
 * row buttons act on the tab shown. Typed cells write straight into m_lists, with m_filling
 * dropping the code's own writes. Save stores both lists at once, reloads and redisplays them, and
 * may ask about zero quantities before it accepts.
 */
#include "FilesToPrintDialog.h"

#include "shell/ui/FilePickers.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/MessageBoxes.h"
#include "shell/ui/NamedButton.h"
#include "store/ItemDraft.h"
#include "utilities/GridRows.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace kelvane::ui {

namespace {

// Both grids share this column layout, so one pair of constants serves m_files and m_folders.
constexpr int kPathColumn = 0;
constexpr int kQuantityColumn = 1;

// A path of only spaces counts as empty; this is the filled-row test passed to MoveGridRowDown and
// DeleteGridRow.
bool hasPath(const PrintEntry& entry) {
    return !QString::fromStdString(entry.path).trimmed().isEmpty();
}

// Every grid shows its full number of rows, and more when the table holds more.
void pad(std::vector<PrintEntry>& rows) {
    if (rows.size() < kPrintGridRows)
        rows.resize(kPrintGridRows);
}

} // namespace

FilesToPrintDialog::FilesToPrintDialog(std::int32_t recNo, QWidget* parent) : QDialog(parent), m_recNo(recNo) {
    setWindowTitle(QStringLiteral("Files Scheduled To Print"));
    setObjectName(QStringLiteral("FilesToPrintDialog"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("Tabs"));
    m_tabs->setToolTip(QStringLiteral("Files are printed first, then every file\nof each directory."));
    layout->addWidget(m_tabs, 1);
    // m_files is added first, so its tab has index 0, which visibleGrid relies on.
    m_files = addGridPage(QStringLiteral("Files To Print"), QStringLiteral("Full Path Of Files To Print"), "GridFiles",
                          "ButtonBrowseFiles",
                          QStringLiteral("Type the full path of each file to print and\nits number of copies (Qty), "
                                         "one file per row.\nA quantity of 0 prints nothing."),
                          QStringLiteral("Press this button to choose the file\nof the selected row."));
    m_folders = addGridPage(QStringLiteral("Directories To Print"), QStringLiteral("Full Path Of Directories To Print"),
                            "GridFolders", "ButtonBrowseFolders",
                            QStringLiteral("Type the full path of each directory whose\nfiles are all printed, and the "
                                           "number of\ncopies (Qty) of each file, one directory\nper row."),
                            QStringLiteral("Press this button to choose the directory\nof the selected row."));

    auto* buttons = new QHBoxLayout;
    QPushButton* up = NamedButton(this, buttons, QStringLiteral("Move Up"), "ButtonMoveUp",
                                  QStringLiteral("Moves the selected row up one row."));
    QPushButton* down = NamedButton(this, buttons, QStringLiteral("Move Down"), "ButtonMoveDown",
                                    QStringLiteral("Moves the selected row down one row,\nabove the next filled row."));
    QPushButton* remove = NamedButton(this, buttons, QStringLiteral("Delete"), "ButtonDelete",
                                      QStringLiteral("Removes the selected row from the list\nof the tab shown."));
    buttons->addStretch();
    m_save = NamedButton(this, buttons, QStringLiteral("Save"), "ButtonSave",
                         QStringLiteral("Stores both lists and closes this window."));
    QPushButton* cancel = NamedButton(this, buttons, QStringLiteral("Cancel"), "ButtonCancel",
                                      QStringLiteral("Closes this window without saving."));
    QPushButton* help = NamedButton(this, buttons, QStringLiteral("Help"), "ButtonHelp",
                                    QStringLiteral("Shows the help for this window."));
    layout->addLayout(buttons);

    connect(up, &QPushButton::clicked, this, &FilesToPrintDialog::moveUp);
    connect(down, &QPushButton::clicked, this, &FilesToPrintDialog::moveDown);
    connect(remove, &QPushButton::clicked, this, &FilesToPrintDialog::deleteRow);
    connect(m_save, &QPushButton::clicked, this, &FilesToPrintDialog::save);
    // Cancel goes through QDialog::reject, so exec() then returns QDialog::Rejected, as it does
    // after Esc or the close box.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { showHelp(QStringLiteral("Files_To_Print"), this); });

    try {
        // On a throw m_lists keeps its default lists, which showLists then pads into blank rows.
        m_lists = InItemDraft(m_recNo, [&] { return LoadFilesToPrint(m_recNo); });
    } catch (const std::exception& e) {
        m_save->setEnabled(false); // blank grids must not be saved over the stored rows
        MessageBoxes::information(parent, QStringLiteral("The files to print of the item could not be read: ") +
                                              QString::fromUtf8(e.what()));
    }
    showLists();
    resize(700, 460);
}

QTableWidget* FilesToPrintDialog::addGridPage(const QString& tabTitle, const QString& pathHeader, const char* gridName,
                                              const char* browseName, const QString& gridHint,
                                              const QString& browseHint) {
    // Each call adds one tab to m_tabs and wires its grid and ... button through lambdas that
    // capture the grid, so the shared handlers know which list to change.
    auto* page = new QWidget(m_tabs);
    auto* layout = new QHBoxLayout(page);
    // Rows come later from fillGrid; the quantity column stays 60 pixels wide while the path
    // column takes the rest.
    auto* grid = new QTableWidget(0, 2, page);
    grid->setObjectName(QLatin1String(gridName));
    grid->setToolTip(gridHint);
    grid->setHorizontalHeaderLabels({pathHeader, QStringLiteral("Qty")});
    grid->horizontalHeader()->setSectionResizeMode(kPathColumn, QHeaderView::Stretch);
    grid->horizontalHeader()->setSectionResizeMode(kQuantityColumn, QHeaderView::Fixed);
    grid->setColumnWidth(kQuantityColumn, 60);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click only selects, so that a cell is picked for the ... button without opening its editor.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    layout->addWidget(grid, 1);
    auto* side = new QVBoxLayout;
    auto* browseButton = new QPushButton(QStringLiteral("..."), page);
    browseButton->setObjectName(QLatin1String(browseName));
    browseButton->setToolTip(browseHint);
    browseButton->setMaximumWidth(36);
    side->addWidget(browseButton);
    side->addStretch();
    layout->addLayout(side);
    m_tabs->addTab(page, tabTitle);
    // By the time a signal fires, the constructor has stored the returned pointer in m_files or
    // m_folders, which rowsOf compares the captured grid against.
    connect(grid, &QTableWidget::cellChanged, this,
            [this, grid](int row, int column) { cellEdited(grid, row, column); });
    connect(browseButton, &QPushButton::clicked, this, [this, grid] { browse(grid); });
    return grid;
}

std::vector<PrintEntry>& FilesToPrintDialog::rowsOf(const QTableWidget* grid) {
    // Any grid other than m_files maps to the folders list.
    return grid == m_files ? m_lists.files : m_lists.folders;
}

QTableWidget* FilesToPrintDialog::visibleGrid() const {
    // Tab index 0 is the files page; any other index selects the folders grid.
    return m_tabs->currentIndex() == 0 ? m_files : m_folders;
}

void FilesToPrintDialog::showLists() {
    for (QTableWidget* grid : {m_files, m_folders}) {
        // Each list is padded before its grid is filled, and the first path cell is made current
        // only where the grid has no current row.
        pad(rowsOf(grid));
        fillGrid(grid);
        if (grid->currentRow() < 0)
            grid->setCurrentCell(0, kPathColumn);
    }
}

void FilesToPrintDialog::fillGrid(QTableWidget* grid) {
    // Every cell gets a fresh item holding the stored text as it is; the quantity is shown as
    // text, not parsed.
    m_filling = true;
    const std::vector<PrintEntry>& rows = rowsOf(grid);
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < grid->rowCount(); ++row) {
        const PrintEntry& entry = rows[static_cast<std::size_t>(row)];
        grid->setItem(row, kPathColumn, new QTableWidgetItem(QString::fromStdString(entry.path)));
        grid->setItem(row, kQuantityColumn, new QTableWidgetItem(QString::fromStdString(entry.quantity)));
    }
    m_filling = false;
}

void FilesToPrintDialog::showRow(QTableWidget* grid, int row) {
    // The flag is cleared at the end rather than restored; its one caller, browse, runs with it
    // already clear.
    m_filling = true;
    const PrintEntry& entry = rowsOf(grid)[static_cast<std::size_t>(row)];
    grid->item(row, kPathColumn)->setText(QString::fromStdString(entry.path));
    grid->item(row, kQuantityColumn)->setText(QString::fromStdString(entry.quantity));
    m_filling = false;
}

void FilesToPrintDialog::cellEdited(QTableWidget* grid, int row, int column) {
    std::vector<PrintEntry>& rows = rowsOf(grid);
    // Writes made by fillGrid and showRow are dropped, as are rows outside the list.
    if (m_filling || row < 0 || static_cast<std::size_t>(row) >= rows.size())
        return;
    const QTableWidgetItem* item = grid->item(row, column);
    const std::string text = item ? item->text().toStdString() : std::string();
    PrintEntry& entry = rows[static_cast<std::size_t>(row)];
    (column == kPathColumn ? entry.path : entry.quantity) = text;
}

// Both grids are checked; only the one whose viewport holds the focused editor takes the focus,
// which commits the edit into m_lists through cellChanged.
void FilesToPrintDialog::commitTypedCell() {
    // A cell still being typed in keeps its text once the editor loses the focus.
    for (QTableWidget* grid : {m_files, m_folders})
        if (QWidget* focused = QApplication::focusWidget(); focused && grid->viewport()->isAncestorOf(focused))
            grid->setFocus();
}

void FilesToPrintDialog::browse(QTableWidget* grid) {
    commitTypedCell();
    // With no current row, row 0 is used.
    const int row = std::max(grid->currentRow(), 0);
    PrintEntry& entry = rowsOf(grid)[static_cast<std::size_t>(row)];
    const QString current = QString::fromStdString(entry.path).trimmed();
    // The file picker opens in the folder holding the row's current path, or at its own default
    // when the path is blank.
    const QString start = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    if (grid == m_files) {
        const QString file = FilePickers::openFile(this, QStringLiteral("Select A File To Print"), start,
                                                   QStringLiteral("All Files (*)"));
        if (file.isEmpty())
            return;
        entry.path = file.toStdString();
        // A chosen file keeps a quantity already entered and gets "1" only when the quantity is
        // blank, e.g. "3" stays "3".
        if (QString::fromStdString(entry.quantity).trimmed().isEmpty())
            entry.quantity = "1";
    } else {
        // The directory picker starts from the current path itself, not from its parent.
        const QString folder = FilePickers::folder(this, QStringLiteral("Select A Directory To Print"), current);
        if (folder.isEmpty())
            return;
        entry.path = folder.toStdString();
        // A chosen directory always resets the quantity to "1", unlike a chosen file.
        entry.quantity = "1";
    }
    // The entry is written into the row's existing items under m_filling, so cellEdited does not
    // copy it back.
    showRow(grid, row);
    grid->setCurrentCell(row, kPathColumn);
}

void FilesToPrintDialog::moveUp() {
    commitTypedCell();
    // The row buttons act only on the grid of the tab shown; the other list stays as it is.
    QTableWidget* grid = visibleGrid();
    if (grid->currentRow() < 0)
        return;
    const std::size_t row = MoveGridRowUp(rowsOf(grid), static_cast<std::size_t>(grid->currentRow()));
    const int column = grid->currentColumn();
    fillGrid(grid);
    grid->setCurrentCell(static_cast<int>(row), column);
}

void FilesToPrintDialog::moveDown() {
    commitTypedCell();
    QTableWidget* grid = visibleGrid();
    if (grid->currentRow() < 0)
        return;
    // hasPath lets MoveGridRowDown tell filled rows from blank ones; the row it returns is made
    // current after the refill.
    const std::size_t row = MoveGridRowDown(rowsOf(grid), static_cast<std::size_t>(grid->currentRow()), hasPath);
    const int column = grid->currentColumn();
    fillGrid(grid);
    grid->setCurrentCell(static_cast<int>(row), column);
}

void FilesToPrintDialog::deleteRow() {
    commitTypedCell();
    QTableWidget* grid = visibleGrid();
    if (grid->currentRow() < 0)
        return;
    // The returned row is made current after the refill, and a later showLists pads the list again
    // if the delete left it short.
    const std::size_t row = DeleteGridRow(rowsOf(grid), static_cast<std::size_t>(grid->currentRow()), hasPath);
    const int column = grid->currentColumn();
    fillGrid(grid);
    grid->setCurrentCell(static_cast<int>(row), column);
}

void FilesToPrintDialog::save() {
    commitTypedCell();
    // Both lists go to SaveFilesToPrint in one call; a message in the result means a refusal, and
    // the dialog stays open with both grids as they are.
    const PrintSaveResult result = InItemDraft(m_recNo, [&] { return SaveFilesToPrint(m_recNo, m_lists); });
    if (result.message) {
        MessageBoxes::information(this, QString::fromStdString(*result.message));
        return;
    }
    try {
        m_lists = InItemDraft(m_recNo, [&] { return LoadFilesToPrint(m_recNo); });
    } catch (const std::exception&) {
        // The rows are stored; the grids keep showing what was saved.
    }
    // This runs even when the reload threw, re-padding and showing m_lists as it stood before the
    // reload.
    showLists();
    // When the result reports a saved quantity of 0, the caution is asked; any answer but Yes
    // keeps the dialog open over rows already stored.
    if (result.zeroQuantity &&
        MessageBoxes::question(this, windowTitle(), QString::fromLatin1(kZeroQuantityCaution)) != MessageBoxes::Yes)
        return; // the rows are saved; the user changes the quantities and saves again
    // accept ends exec() with QDialog::Accepted.
    accept();
}

} // namespace kelvane::ui
