/*
 * Edits the list of programs that run after item m_recNo: one grid column holds each row's program
 * path, and three boxes below it show the title, parameters and working directory of the current
 * row. m_rows is the model. Grid edits go into it through cellEdited. storeBoxes copies the boxes
 * into m_rows[m_current] before the current row changes, before a move, delete or test run, and
 * before saving. m_filling mutes the grid's signals while the code itself changes cells or the
 * current cell. m_changed marks unsaved edits so reject can ask before closing.
 */
#include "SimpleListDialog.h"

#include "editor/EditorRules.h"
#include "shell/ui/FilePickers.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/MessageBoxes.h"
#include "shell/ui/NamedButton.h"
#include "store/ItemDraft.h"
#include "utilities/GridRows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace kelvane::ui {

namespace {

// A path of only whitespace counts as no program; this test enables Test Run and is handed to the
// row helpers for moving down and deleting.
bool hasPath(const SimpleProgram& row) {
    return !QString::fromStdString(row.path).trimmed().isEmpty();
}

} // namespace

SimpleListDialog::SimpleListDialog(std::int32_t recNo, EditorMode mode, QWidget* parent)
    : QDialog(parent), m_recNo(recNo), m_mode(mode) {
    setWindowTitle(QStringLiteral("Simple List Of Programs To Run"));
    setObjectName(QStringLiteral("SimpleListDialog"));
    auto* layout = new QVBoxLayout(this);

    auto* gridRow = new QHBoxLayout;
    // Starts with no rows and one column; fillGrid sets the row count from m_rows.
    m_grid = new QTableWidget(0, 1, this);
    m_grid->setObjectName(QStringLiteral("GridPrograms"));
    m_grid->setToolTip(QStringLiteral("Type the full path of each program to run,\none program per row, in the "
                                      "order they\nare to run after the scheduled item."));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Full Path Of Program File(s) To Run")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // No edit on a click of the selected cell: a click only moves to a row.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    gridRow->addWidget(m_grid, 1);
    auto* ellipsis = NamedButton(this, QStringLiteral("..."), "ButtonEllipsis",
                                 QStringLiteral("Press this button to locate the program\nfor the selected row."));
    gridRow->addWidget(ellipsis, 0, Qt::AlignTop);
    layout->addLayout(gridRow, 1);

    auto* boxes = new QGridLayout;
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("EditTitle"));
    m_title->setToolTip(QStringLiteral("Type a title for the program of the selected\nrow; the execution log "
                                       "shows it."));
    m_parameters = new QLineEdit(this);
    m_parameters->setObjectName(QStringLiteral("EditParameters"));
    m_parameters->setToolTip(QStringLiteral("Type the parameters passed to the program\nof the selected row."));
    m_workingDir = new QLineEdit(this);
    m_workingDir->setObjectName(QStringLiteral("EditWorkingDirectory"));
    // Read-only, so it has no textEdited connection below; only browseFolder and chooseProgram
    // change it, and each sets m_changed itself.
    m_workingDir->setReadOnly(true);
    m_workingDir->setToolTip(QStringLiteral("The folder the program of the selected row\nstarts in.  Press Browse... "
                                            "to change it."));
    auto* browse =
        NamedButton(this, QStringLiteral("Browse..."), "ButtonBrowse",
                    QStringLiteral("Press this button to choose the working\ndirectory of the selected row."));
    // Each label and its box share one grid-layout row, 0 to 2, so Browse... at row 2, column 2
    // sits beside the working-directory box.
    const struct {
        const char* text;
        const char* name;
        QLineEdit* box;
    } lines[] = {{"Title:", "LabelTitle", m_title},
                 {"Parameters", "LabelParameters", m_parameters},
                 {"Working Directory:", "LabelWorkingDirectory", m_workingDir}};
    int line = 0;
    for (const auto& l : lines) {
        auto* label = new QLabel(QString::fromLatin1(l.text), this);
        label->setObjectName(QLatin1String(l.name));
        label->setToolTip(l.box->toolTip());
        label->setBuddy(l.box);
        boxes->addWidget(label, line, 0);
        boxes->addWidget(l.box, line, 1);
        ++line;
    }
    boxes->addWidget(browse, 2, 2);
    layout->addLayout(boxes);

    auto* buttons = new QHBoxLayout;
    auto* up = NamedButton(this, QStringLiteral("Move Up"), "ButtonMoveUp",
                           QStringLiteral("Press this button to run the selected\nprogram one place earlier."));
    auto* down = NamedButton(this, QStringLiteral("Move Down"), "ButtonMoveDown",
                             QStringLiteral("Press this button to run the selected\nprogram one place later."));
    auto* remove = NamedButton(this, QStringLiteral("Delete"), "ButtonDelete",
                               QStringLiteral("Press this button to remove the selected\nprogram from the list."));
    m_testRun = NamedButton(this, QStringLiteral("Test Run"), "ButtonTestRun",
                            QStringLiteral("Press this button to start the selected\nprogram now, as a test."));
    m_save = NamedButton(this, QStringLiteral("Save"), "ButtonSave",
                         QStringLiteral("Press this button to save the list\nand close this window."));
    m_save->setDefault(true);
    auto* cancel = NamedButton(this, QStringLiteral("Cancel"), "ButtonCancel",
                               QStringLiteral("Press this button to close this window\nwithout saving."));
    auto* help = NamedButton(this, QStringLiteral("Help"), "ButtonHelp",
                             QStringLiteral("Press this button to read about\nthe simple list of programs."));
    for (QPushButton* b : {up, down, remove, m_testRun})
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton* b : {m_save, cancel, help})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // Column and previous cell are dropped; a row of -1, sent when no cell is current, is ignored
    // in currentRowChanged.
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { currentRowChanged(row); });
    connect(m_grid, &QTableWidget::cellChanged, this, &SimpleListDialog::cellEdited);
    connect(m_title, &QLineEdit::textEdited, this, [this] { m_changed = true; });
    connect(m_parameters, &QLineEdit::textEdited, this, [this] { m_changed = true; });
    connect(ellipsis, &QPushButton::clicked, this, &SimpleListDialog::chooseProgram);
    connect(browse, &QPushButton::clicked, this, &SimpleListDialog::browseFolder);
    connect(up, &QPushButton::clicked, this, &SimpleListDialog::moveUp);
    connect(down, &QPushButton::clicked, this, &SimpleListDialog::moveDown);
    connect(remove, &QPushButton::clicked, this, &SimpleListDialog::deleteRow);
    connect(m_testRun, &QPushButton::clicked, this, &SimpleListDialog::testRun);
    connect(m_save, &QPushButton::clicked, this, &SimpleListDialog::save);
    connect(cancel, &QPushButton::clicked, this, &SimpleListDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [this] { showHelp(QStringLiteral("Simple_List_Of_Programs_To_Run"), this); });

    // m_rows is assigned only when loading succeeds, so after an exception the list stays empty
    // and is padded to blank rows below.
    try {
        m_rows = InItemDraft(m_recNo, [&] { return LoadSimpleRunList(m_recNo); });
    } catch (const std::exception& e) {
        // An empty list saved over one that could not be read would wipe it.
        m_save->setEnabled(false);
        MessageBoxes::information(this, QStringLiteral("The simple list of programs could not be read: ") +
                                            QString::fromUtf8(e.what()));
    }
    // Pads to at least kSimpleListGridRows rows so there are blank rows to type into; a longer
    // stored list keeps all its rows.
    m_rows.resize(std::max(m_rows.size(), kSimpleListGridRows));
    fillGrid();
    selectRow(0);
    resize(700, 520);
}

// Rebuilds every cell from m_rows, keeping the invariant that grid row i shows m_rows[i].path.
// m_filling stops setItem from calling cellEdited and stops setRowCount from moving the current
// row through currentRowChanged.
void SimpleListDialog::fillGrid() {
    m_filling = true;
    m_grid->setRowCount(static_cast<int>(m_rows.size()));
    for (int row = 0; row < m_grid->rowCount(); ++row)
        m_grid->setItem(row, 0,
                        new QTableWidgetItem(QString::fromStdString(m_rows[static_cast<std::size_t>(row)].path)));
    m_filling = false;
}

// Under m_filling, currentRowChanged does not store the boxes into the old m_current. After a move
// that index holds another program, so storing there would overwrite that program with the text of
// the one that moved.
void SimpleListDialog::selectRow(std::size_t row) {
    m_filling = true;
    m_grid->setCurrentCell(static_cast<int>(row), 0);
    m_filling = false;
    m_current = row;
    showBoxes();
}

// Saves the boxes into the row being left, then shows the new row; a repeat of the current row
// changes nothing.
void SimpleListDialog::currentRowChanged(int row) {
    if (m_filling || row < 0 || static_cast<std::size_t>(row) == m_current)
        return;
    storeBoxes();
    m_current = static_cast<std::size_t>(row);
    showBoxes();
}

// Indexes m_rows by the grid row, which relies on fillGrid keeping both the same length. Test Run
// is refreshed because the edit may blank or fill the path.
void SimpleListDialog::cellEdited(int row, int column) {
    if (m_filling || row < 0 || column != 0)
        return;
    const QTableWidgetItem* item = m_grid->item(row, 0);
    m_rows[static_cast<std::size_t>(row)].path = item ? item->text().toStdString() : std::string();
    m_changed = true;
    updateTestRun();
}

// Must run while m_current still names the row the boxes were showing, since it writes them there
// without checking.
void SimpleListDialog::storeBoxes() {
    SimpleProgram& row = m_rows[m_current];
    row.title = m_title->text().toStdString();
    row.parameters = m_parameters->text().toStdString();
    row.workingDir = m_workingDir->text().toStdString();
}

// setText does not emit textEdited, so showing a row never sets m_changed.
void SimpleListDialog::showBoxes() {
    const SimpleProgram& row = m_rows[m_current];
    m_title->setText(QString::fromStdString(row.title));
    m_parameters->setText(QString::fromStdString(row.parameters));
    m_workingDir->setText(QString::fromStdString(row.workingDir));
    updateTestRun();
}

void SimpleListDialog::updateTestRun() {
    m_testRun->setEnabled(hasPath(m_rows[m_current]));
}

// An empty result means the picker was cancelled. The cell is set under m_filling so cellEdited is
// not called again for the path already stored. The working-directory box gets the program's
// folder, and storeBoxes takes it into the row later.
void SimpleListDialog::chooseProgram() {
    const QString file = FilePickers::openFile(this, QStringLiteral("Please Locate And Select A Program To Run."),
                                               QString(), QStringLiteral("All Files (*)"));
    if (file.isEmpty())
        return;
    SimpleProgram& row = m_rows[m_current];
    row.path = file.toStdString();
    m_filling = true;
    m_grid->item(static_cast<int>(m_current), 0)->setText(file);
    m_filling = false;
    m_workingDir->setText(QString::fromStdString(ProgramFolderText(row.path)));
    m_changed = true;
    updateTestRun();
}

// The picker starts at the box's current folder; only the box changes here, and the row gets it at
// the next storeBoxes.
void SimpleListDialog::browseFolder() {
    const QString folder = FilePickers::folder(this, QStringLiteral("Working Directory"), m_workingDir->text());
    if (folder.isEmpty())
        return;
    m_workingDir->setText(folder);
    m_changed = true;
}

// An index equal to m_current means the row did not move, so the grid is not rebuilt and m_changed
// is left alone.
void SimpleListDialog::moveUp() {
    storeBoxes();
    const std::size_t current = MoveGridRowUp(m_rows, m_current);
    afterMove(current, current != m_current);
}

// hasPath is passed as the helper's test for a filled row.
void SimpleListDialog::moveDown() {
    storeBoxes();
    const std::size_t current = MoveGridRowDown(m_rows, m_current, hasPath);
    afterMove(current, current != m_current);
}

// Treated as moved every time, so the grid is rebuilt and the list marked changed.
void SimpleListDialog::deleteRow() {
    storeBoxes();
    afterMove(DeleteGridRow(m_rows, m_current, hasPath), true);
}

// Rebuilds the whole grid, since several rows changed places, then selects the index that the move
// or delete returned.
void SimpleListDialog::afterMove(std::size_t current, bool moved) {
    if (!moved)
        return;
    m_changed = true;
    fillGrid();
    selectRow(current);
}

// Boxes are stored first, so the test uses what is typed, for example parameters not yet committed
// by a row change. A returned message is shown; otherwise nothing is said.
void SimpleListDialog::testRun() {
    storeBoxes();
    if (auto failure = TestRunProgram(m_rows[m_current]))
        MessageBoxes::information(this, QString::fromStdString(*failure));
}

// On a message the dialog stays open with all edits kept. On success it records whether the saved
// list holds a program, for hasPrograms(), and clears m_changed before accepting.
void SimpleListDialog::save() {
    storeBoxes();
    const SimpleListSaveResult result =
        InItemDraft(m_recNo, [&] { return SaveSimpleRunList(m_recNo, m_rows, m_mode); });
    if (result.message) {
        MessageBoxes::information(this, QString::fromStdString(*result.message));
        return;
    }
    m_hasPrograms = result.hasPrograms;
    m_changed = false;
    accept();
}

// Cancel, Esc and the window's close button all reach this override. With unsaved changes, any
// answer other than Yes keeps the dialog open.
void SimpleListDialog::reject() {
    if (m_changed &&
        MessageBoxes::question(this, windowTitle(), QString::fromLatin1(kUnsavedQuestion)) != MessageBoxes::Yes)
        return;
    QDialog::reject();
}

} // namespace kelvane::ui
