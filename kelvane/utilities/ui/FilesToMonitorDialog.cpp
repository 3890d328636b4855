/*
 * Edits the monitored files of record m_recNo in one grid whose path column is typed or browsed
 * and whose three recorded columns are display only. m_entries is the model: a typed, browsed,
 * moved or deleted row updates it first, and the grid is then rewritten from it, with m_filling
 * keeping those code-made writes out of cellEdited. Each button handler first calls
 * commitTypedCell so that an open editor's text reaches m_entries before the row is read. Save
 * sends only the paths, reloads the stored entries and ends exec() with Saved.
 */
#include "FilesToMonitorDialog.h"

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

// The order matches the header labels; ColumnCount is the number of columns, not a column.
enum Column { PathColumn, ModifiedColumn, CreatedColumn, SizeColumn, ColumnCount };

// A path of only spaces counts as empty; this test also tells MoveGridRowDown and DeleteGridRow
// which rows are filled.
bool hasPath(const MonitorEntry& entry) {
    return !QString::fromStdString(entry.path).trimmed().isEmpty();
}

// The recorded values are taken from the file, never typed.
QTableWidgetItem* shownOnly(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Leaving out Qt::ItemIsEditable keeps the cell selectable while no edit trigger can open an
    // editor on it.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QString sizeText(const MonitorEntry& entry) {
    // A blank row shows an empty size rather than 0; with a path the size is written with no
    // decimals, e.g. 1536 gives "1536".
    return hasPath(entry) ? QString::number(entry.size, 'f', 0) : QString();
}

} // namespace

FilesToMonitorDialog::FilesToMonitorDialog(std::int32_t recNo, QWidget* parent) : QDialog(parent), m_recNo(recNo) {
    setWindowTitle(QStringLiteral("Files To Monitor"));
    setObjectName(QStringLiteral("FilesToMonitorDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("Tabs"));
    tabs->setToolTip(QStringLiteral("At each run, a file whose last-write time,\ncreation time or size differs from "
                                    "what\nwas recorded at the save is reported."));
    layout->addWidget(tabs, 1);

    auto* page = new QWidget(tabs);
    auto* pageLayout = new QHBoxLayout(page);
    // The grid starts with no rows; fillGrid sets the row count from m_entries.
    m_grid = new QTableWidget(0, ColumnCount, page);
    m_grid->setObjectName(QStringLiteral("GridFiles"));
    m_grid->setToolTip(QStringLiteral("Type the full path of each file to monitor,\none file per row, or choose it "
                                      "with the\n... button.  Its times and size are recorded\nwhen the list is "
                                      "saved."));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Files To Monitor For Changes"), QStringLiteral("Modified Datetime At Time Of Scheduling"),
         QStringLiteral("Create Datetime At Time Of Scheduling"), QStringLiteral("File Size At Time Of Scheduling")});
    m_grid->horizontalHeader()->setSectionResizeMode(PathColumn, QHeaderView::Stretch);
    for (int column : {ModifiedColumn, CreatedColumn, SizeColumn})
        m_grid->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click only selects, so that a cell is picked for the ... button without opening its editor.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    pageLayout->addWidget(m_grid, 1);
    auto* side = new QVBoxLayout;
    auto* browse = new QPushButton(QStringLiteral("..."), page);
    browse->setObjectName(QStringLiteral("ButtonBrowse"));
    browse->setToolTip(QStringLiteral("Press this button to choose the file\nof the selected row."));
    browse->setMaximumWidth(36);
    side->addWidget(browse);
    side->addStretch();
    pageLayout->addLayout(side);
    tabs->addTab(page, QStringLiteral("Files To Monitor For Changes"));

    auto* buttons = new QHBoxLayout;
    QPushButton* up = NamedButton(this, buttons, QStringLiteral("Move Up"), "ButtonMoveUp",
                                  QStringLiteral("Moves the selected row up one row."));
    QPushButton* down = NamedButton(this, buttons, QStringLiteral("Move Down"), "ButtonMoveDown",
                                    QStringLiteral("Moves the selected row down one row,\nabove the next filled row."));
    QPushButton* remove = NamedButton(this, buttons, QStringLiteral("Delete"), "ButtonDelete",
                                      QStringLiteral("Removes the selected row from the list."));
    buttons->addStretch();
    m_save = NamedButton(this, buttons, QStringLiteral("Save"), "ButtonSave",
                         QStringLiteral("Records the times and size of each file\nas they are now, stores the list and "
                                        "closes\nthis window."));
    QPushButton* cancel = NamedButton(this, buttons, QStringLiteral("Cancel"), "ButtonCancel",
                                      QStringLiteral("Closes this window without saving."));
    QPushButton* help = NamedButton(this, buttons, QStringLiteral("Help"), "ButtonHelp",
                                    QStringLiteral("Shows the help for this window."));
    layout->addLayout(buttons);

    // cellChanged also fires for the code's own setText calls; cellEdited drops those while
    // m_filling is set.
    connect(m_grid, &QTableWidget::cellChanged, this, &FilesToMonitorDialog::cellEdited);
    connect(browse, &QPushButton::clicked, this, &FilesToMonitorDialog::browse);
    connect(up, &QPushButton::clicked, this, &FilesToMonitorDialog::moveUp);
    connect(down, &QPushButton::clicked, this, &FilesToMonitorDialog::moveDown);
    connect(remove, &QPushButton::clicked, this, &FilesToMonitorDialog::deleteRow);
    connect(m_save, &QPushButton::clicked, this, &FilesToMonitorDialog::save);
    connect(cancel, &QPushButton::clicked, this, [this] { done(Cancelled); });
    connect(help, &QPushButton::clicked, this, [this] { showHelp(QStringLiteral("Files_To_Monitor"), this); });

    try {
        // On a throw m_entries stays empty, so fillGrid below still shows a full set of blank
        // rows.
        m_entries = InItemDraft(m_recNo, [&] { return LoadFilesToMonitor(m_recNo); });
    } catch (const std::exception& e) {
        m_save->setEnabled(false); // a blank grid must not be saved over the stored rows
        MessageBoxes::information(parent, QStringLiteral("The files to monitor of the item could not be read: ") +
                                              QString::fromUtf8(e.what()));
    }
    fillGrid();
    // Making the first path cell current gives browse and the row buttons a row to act on from the
    // start.
    m_grid->setCurrentCell(0, PathColumn);
    resize(900, 460);
}

void FilesToMonitorDialog::fillGrid() {
    // Every grid shows its full number of rows, and more when the table holds more.
    if (m_entries.size() < kMonitorGridRows)
        m_entries.resize(kMonitorGridRows);
    // The flag stays set for the whole rebuild so that the setText calls made through showRow for
    // each row do not reach cellEdited; every row gets fresh items before showRow writes into
    // them.
    m_filling = true;
    m_grid->setRowCount(static_cast<int>(m_entries.size()));
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        m_grid->setItem(row, PathColumn, new QTableWidgetItem);
        for (int column : {ModifiedColumn, CreatedColumn, SizeColumn})
            m_grid->setItem(row, column, shownOnly(QString()));
        showRow(row);
    }
    m_filling = false;
}

void FilesToMonitorDialog::showRow(int row) {
    // The old value is saved and restored rather than cleared, so a call made from fillGrid leaves
    // m_filling set until fillGrid itself ends.
    const bool filling = m_filling;
    m_filling = true;
    const MonitorEntry& entry = m_entries[static_cast<std::size_t>(row)];
    m_grid->item(row, PathColumn)->setText(QString::fromStdString(entry.path));
    m_grid->item(row, ModifiedColumn)->setText(QString::fromStdString(MonitorDateText(entry.modified)));
    m_grid->item(row, CreatedColumn)->setText(QString::fromStdString(MonitorDateText(entry.created)));
    m_grid->item(row, SizeColumn)->setText(sizeText(entry));
    m_filling = filling;
}

void FilesToMonitorDialog::cellEdited(int row, int column) {
    // Only path edits made by the user on rows inside m_entries are taken; code-made writes are
    // dropped through m_filling.
    if (m_filling || column != PathColumn || row < 0 || static_cast<std::size_t>(row) >= m_entries.size())
        return;
    const QTableWidgetItem* item = m_grid->item(row, column);
    // A missing item reads as an empty path.
    const std::string path = item ? item->text().toStdString() : std::string();
    // A typed path shows what the save will record of it.
    m_entries[static_cast<std::size_t>(row)] = hasPath(MonitorEntry{path}) ? MonitorEntryNow(path) : MonitorEntry{path};
    // Writing the recorded times and size back into the row happens under m_filling, so it does
    // not call this method again.
    showRow(row);
}

// Giving the focus back to the grid makes Qt close and commit an open editor, which fires
// cellChanged and so updates m_entries before the caller reads it.
void FilesToMonitorDialog::commitTypedCell() {
    // A cell still being typed in keeps its text once the editor loses the focus.
    if (QWidget* focused = QApplication::focusWidget(); focused && m_grid->viewport()->isAncestorOf(focused))
        m_grid->setFocus();
}

void FilesToMonitorDialog::browse() {
    commitTypedCell();
    // With no current row, row 0 is used.
    const int row = std::max(m_grid->currentRow(), 0);
    const QString current = QString::fromStdString(m_entries[static_cast<std::size_t>(row)].path).trimmed();
    // The picker opens in the folder of the row's current path, or at its own default when the
    // path is blank.
    const QString file = FilePickers::openFile(this, QStringLiteral("Select A File To Monitor"),
                                               current.isEmpty() ? QString() : QFileInfo(current).absolutePath(),
                                               QStringLiteral("All Files (*)"));
    // Cancelling the picker leaves the row unchanged.
    if (file.isEmpty())
        return;
    // A chosen file replaces the whole entry with its present times and size.
    m_entries[static_cast<std::size_t>(row)] = MonitorEntryNow(file.toStdString());
    showRow(row);
    m_grid->setCurrentCell(row, PathColumn);
}

void FilesToMonitorDialog::moveUp() {
    commitTypedCell();
    if (m_grid->currentRow() < 0)
        return;
    // MoveGridRowUp returns the row where the entry ended up; after the refill the same column of
    // that row is made current, so repeated presses keep moving the same entry.
    const std::size_t row = MoveGridRowUp(m_entries, static_cast<std::size_t>(m_grid->currentRow()));
    const int column = m_grid->currentColumn();
    fillGrid();
    m_grid->setCurrentCell(static_cast<int>(row), column);
}

void FilesToMonitorDialog::moveDown() {
    commitTypedCell();
    if (m_grid->currentRow() < 0)
        return;
    // hasPath lets MoveGridRowDown tell filled rows from blank ones.
    const std::size_t row = MoveGridRowDown(m_entries, static_cast<std::size_t>(m_grid->currentRow()), hasPath);
    const int column = m_grid->currentColumn();
    fillGrid();
    m_grid->setCurrentCell(static_cast<int>(row), column);
}

void FilesToMonitorDialog::deleteRow() {
    commitTypedCell();
    if (m_grid->currentRow() < 0)
        return;
    // The returned row is made current after the refill; fillGrid pads the list back to
    // kMonitorGridRows if the delete left it shorter.
    const std::size_t row = DeleteGridRow(m_entries, static_cast<std::size_t>(m_grid->currentRow()), hasPath);
    const int column = m_grid->currentColumn();
    fillGrid();
    m_grid->setCurrentCell(static_cast<int>(row), column);
}

void FilesToMonitorDialog::save() {
    commitTypedCell();
    // Only the paths are passed; the times and sizes shown in the grid are not sent.
    std::vector<std::string> paths;
    paths.reserve(m_entries.size());
    for (const MonitorEntry& entry : m_entries)
        paths.push_back(entry.path);
    // A returned message is a refusal: it is shown, and the dialog stays open with the grid as it
    // is.
    if (const auto problem = InItemDraft(m_recNo, [&] { return SaveFilesToMonitor(m_recNo, paths); })) {
        MessageBoxes::information(this, QString::fromStdString(*problem));
        return;
    }
    try {
        // The reload puts the stored entries into the grid just before done(Saved) closes the
        // dialog.
        m_entries = InItemDraft(m_recNo, [&] { return LoadFilesToMonitor(m_recNo); });
        fillGrid();
    } catch (const std::exception&) {
        // The rows are stored; the grid keeps showing what was saved.
    }
    done(Saved);
}

} // namespace kelvane::ui
