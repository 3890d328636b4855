/*
 * Lets the user browse a library of named date lists of one kind, include or exclude, and either
 * store a builder's list into it or pick one to load. The save dialog keeps the entries it was
 * given and reads the library's titles into m_lists, which m_titles mirrors row for row, so a row
 * number indexes m_lists directly. Clicking a title previews its dates and can copy its name and
 * description into the edit fields. Save asks before replacing a list of the same name, and Delete
 * removes the chosen list and rereads the library. The load dialog only browses: Load accepts when
 * a row is chosen, and the caller then reads chosenListId().
 */
#include "DateLibraryDialogs.h"

#include "IniFile.h"
#include "editor/ui/EditorPage.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/MessageBoxes.h"
#include "shell/ui/PlainText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvane::ui {

namespace {

// Builds a parent-owned push button whose text, object name and tip come from Latin-1 literals, so
// it can be found later by object name.
QPushButton* button(QWidget* parent, const char* text, const char* name, const char* tip) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromLatin1(tip));
    return b;
}

// Both dialogs give their title list the same object name and tip.
QListWidget* titleList(QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QStringLiteral("ListTitles"));
    list->setToolTip(QStringLiteral("The lists kept in the library."));
    return list;
}

// NoSelection makes the preview display-only; picking happens in the title list.
QListWidget* previewList(QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QStringLiteral("ListPreview"));
    list->setToolTip(QStringLiteral("The dates of the chosen list."));
    list->setSelectionMode(QAbstractItemView::NoSelection);
    return list;
}

// Any std::exception from LibraryLists is shown in a message box and becomes an empty vector, so
// the caller gets an empty title list instead of an exception and nothing is retried.
std::vector<RecTitleInfo> readLists(DateListKind kind, QWidget* parent) {
    try {
        return LibraryLists(kind);
    } catch (const std::exception& e) {
        MessageBoxes::information(parent,
                                  QStringLiteral("The library could not be read: ") + QString::fromUtf8(e.what()));
        return {};
    }
}

} // namespace

// The entries are moved in, so the dialog saves this snapshot; later changes in the builder are
// not seen. `kind` picks the window title and the help topic.
DateLibrarySaveDialog::DateLibrarySaveDialog(DateListKind kind, std::vector<DatesListRec> entries, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_entries(std::move(entries)) {
    const bool include = kind == DateListKind::Include;
    setObjectName(QStringLiteral("DateLibrarySaveDialog"));
    setWindowTitle(include ? QStringLiteral("Save List Of Custom Dates To Run Into Library")
                           : QStringLiteral("Save List Of Dates To Exclude Into Library"));
    auto* layout = new QGridLayout(this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EditName"));
    m_name->setMaxLength(100);
    m_name->setToolTip(QStringLiteral("The name the list is kept under."));
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("MemoDescription"));
    m_description->setToolTip(QStringLiteral("What the list is for."));
    m_titles = titleList(this);
    m_preview = previewList(this);
    m_copyToLeft = new QCheckBox(QStringLiteral("Update Information To Be Saved Displays On Left Side"), this);
    m_copyToLeft->setObjectName(QStringLiteral("CheckBoxCopyToLeft"));
    // Checked by default, so clicking a list overwrites whatever was typed in the name and
    // description boxes.
    m_copyToLeft->setChecked(true);
    m_copyToLeft->setToolTip(QStringLiteral("Clicking a list puts its name and description on the left."));
    layout->addWidget(new QLabel(QStringLiteral("Name:"), this), 0, 0);
    layout->addWidget(m_name, 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("Description:"), this), 2, 0);
    layout->addWidget(m_description, 3, 0, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("Lists In The Library:"), this), 0, 1);
    layout->addWidget(m_titles, 1, 1, 3, 1);
    layout->addWidget(m_preview, 1, 2, 3, 1);
    layout->addWidget(m_copyToLeft, 4, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    auto* saveButton = button(this, "&Save", "ButtonSave", "Keep the builder's list under the name.");
    auto* deleteButton = button(this, "Delete Selected List From Library", "ButtonDeleteList",
                                "Remove the chosen list from the library.");
    auto* closeButton = button(this, "Close", "ButtonClose", "Close without saving.");
    auto* help = button(this, "Help", "ButtonHelp", "Help on this window.");
    for (QPushButton* b : {saveButton, deleteButton, closeButton, help})
        buttons->addWidget(b);
    layout->addLayout(buttons, 5, 0, 1, 3);
    connect(m_titles, &QListWidget::currentRowChanged, this, &DateLibrarySaveDialog::showChosen);
    connect(saveButton, &QPushButton::clicked, this, &DateLibrarySaveDialog::save);
    connect(deleteButton, &QPushButton::clicked, this, &DateLibrarySaveDialog::deleteChosen);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this, include] {
        showHelp(include ? QStringLiteral("Saving_Dates_To_Include_Into_The_Library")
                         : QStringLiteral("Saving_Dates_To_Exclude_Into_The_Library"),
                 this);
    });
    // The library is read once before the dialog is shown and again after each delete.
    refresh();
    resize(760, 420);
}

// m_lists is replaced before the title rows are rebuilt, so any row index that appears afterwards
// refers to the new list.
void DateLibrarySaveDialog::refresh() {
    m_lists = readLists(m_kind, this);
    // Blocks currentRowChanged while the titles are rebuilt, so showChosen is not run by the
    // rebuild; the preview is cleared by hand instead.
    QSignalBlocker block(m_titles);
    m_titles->clear();
    for (const auto& list : m_lists)
        m_titles->addItem(q(list.name));
    m_preview->clear();
}

void DateLibrarySaveDialog::showChosen() {
    const int row = m_titles->currentRow();
    m_preview->clear();
    // currentRow() is -1 when nothing is chosen, for example right after clear().
    if (row < 0 || row >= static_cast<int>(m_lists.size()))
        return;
    try {
        // The save dialog shows a library list's dates without their times.
        for (const auto& entry : LibraryEntries(m_kind, m_lists[row].listId))
            m_preview->addItem(q(ExcludeListLine(entry)));
    } catch (const std::exception&) {
    }
    // The name and description come from m_lists, not from the library read above, so they are
    // copied even if reading the dates failed.
    if (m_copyToLeft->isChecked()) {
        m_name->setText(q(m_lists[row].name));
        m_description->setPlainText(q(m_lists[row].description));
    }
}

void DateLibrarySaveDialog::save() {
    const std::string name = m_name->text().toStdString();
    // Only the emptiness test uses the trimmed text: "   " is refused, but a name such as
    // "Holidays " is looked up and stored exactly as typed.
    if (trimmed(name).empty()) {
        MessageBoxes::information(
            this, QStringLiteral("Please provide a name to save the list under\n before pressing the save "
                                 "button."));
        return;
    }
    // listId 0 stands for a new list; it is replaced below by the existing list's id once the user
    // agrees to replace it.
    RecTitleInfo info{name, m_description->toPlainText().toStdString(), 0};
    try {
        if (auto existing = FindLibraryList(m_kind, name)) {
            const bool include = m_kind == DateListKind::Include;
            const QString question =
                (include ? QStringLiteral("An inclusion dates list with a name of \n")
                         : QStringLiteral("An exclusion dates list with a name of \n")) +
                q(name) +
                (include ? QStringLiteral("\nalready exits.  Are you sure you want to replace it with the current List "
                                          "Of Dates To Include?")
                         : QStringLiteral("\nalready exits.  Are you sure you want to replace it with the current List "
                                          "Of Dates To Exclude?"));
            // Any answer other than Yes cancels the save and leaves the dialog open.
            if (MessageBoxes::question(this,
                                       include ? QStringLiteral("Inclusion List Already Exists Notification")
                                               : QStringLiteral("Exclusion List Already Exists Notification"),
                                       question) != MessageBoxes::Yes)
                return;
            info.listId = existing->listId;
        }
    } catch (const std::exception& e) {
        // A failed lookup aborts the save rather than risk storing a second list under the same
        // name.
        MessageBoxes::information(this,
                                  QStringLiteral("The library could not be read: ") + QString::fromUtf8(e.what()));
        return;
    }
    // The name is looked up again under the save's lock: a list another user stored meanwhile is replaced.
    if (auto problem = SaveLibraryListReplacingName(m_kind, info, m_entries)) {
        // A returned problem text means nothing was saved; the dialog stays open so the user can
        // try another name.
        MessageBoxes::information(this, q(*problem));
        return;
    }
    // Closes as Accepted only after a successful save.
    accept();
}

void DateLibrarySaveDialog::deleteChosen() {
    // An empty library and a missing selection get separate messages.
    if (m_lists.empty()) {
        MessageBoxes::information(this, QStringLiteral("There are no lists available to delete."));
        return;
    }
    const int row = m_titles->currentRow();
    if (row < 0 || row >= static_cast<int>(m_lists.size())) {
        MessageBoxes::information(
            this, QStringLiteral("Please select a list to be deleted before pressing the delete button"));
        return;
    }
    if (MessageBoxes::question(
            this, windowTitle(),
            QStringLiteral("Are you sure you want to delete the currently selected list from the library?")) !=
        MessageBoxes::Yes)
        return;
    // The titles are reread whether or not the delete succeeded, so the list on screen matches
    // what the library now holds.
    if (auto problem = DeleteLibraryList(m_kind, m_lists[row].listId))
        MessageBoxes::information(this, q(*problem));
    refresh();
}

// Unlike the save dialog, this one reads the library only once, here in the constructor.
DateLibraryLoadDialog::DateLibraryLoadDialog(DateListKind kind, QWidget* parent) : QDialog(parent), m_kind(kind) {
    const bool include = kind == DateListKind::Include;
    setObjectName(QStringLiteral("DateLibraryLoadDialog"));
    setWindowTitle(include ? QStringLiteral("Load Previously Saved List Of Custom Run Dates")
                           : QStringLiteral("Load Previously Saved Dates To Exclude List"));
    auto* layout = new QGridLayout(this);
    m_titles = titleList(this);
    m_preview = previewList(this);
    m_description = TextLabel(this, "LabelDescription"); // as its author typed it
    m_description->setWordWrap(true);
    layout->addWidget(new QLabel(QStringLiteral("Lists In The Library:"), this), 0, 0);
    layout->addWidget(m_titles, 1, 0);
    layout->addWidget(m_preview, 1, 1);
    layout->addWidget(m_description, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    auto* loadButton = button(this, "Load", "ButtonLoad", "Add the chosen list's dates to the builder.");
    auto* closeButton = button(this, "Close", "ButtonClose", "Close without loading.");
    buttons->addWidget(loadButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons, 3, 0, 1, 2);
    connect(m_titles, &QListWidget::currentRowChanged, this, &DateLibraryLoadDialog::showChosen);
    connect(loadButton, &QPushButton::clicked, this, [this] {
        // An id of 0 means no row is chosen; the click is then ignored and the dialog stays open.
        if (chosenListId() != 0)
            accept();
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    m_lists = readLists(kind, this);
    for (const auto& list : m_lists)
        m_titles->addItem(q(list.name));
    resize(640, 400);
}

// Returns the id of the chosen row's list, or 0 when no row is chosen or the row is outside
// m_lists.
std::int32_t DateLibraryLoadDialog::chosenListId() const {
    const int row = m_titles->currentRow();
    return row >= 0 && row < static_cast<int>(m_lists.size()) ? m_lists[row].listId : 0;
}

void DateLibraryLoadDialog::showChosen() {
    const int row = m_titles->currentRow();
    m_preview->clear();
    if (row < 0 || row >= static_cast<int>(m_lists.size()))
        return;
    // The description is set before the dates are read, so it still shows when reading the dates
    // throws.
    m_description->setText(q(m_lists[row].description));
    try {
        // Each preview line is the date text followed by " > " and the entry's description when it
        // has one; a read error leaves the preview partly filled or empty.
        for (const auto& entry : LibraryEntries(m_kind, m_lists[row].listId))
            m_preview->addItem(q(DateEntryText(m_kind, entry.date)) +
                               (entry.description.empty() ? QString() : QStringLiteral(" > ") + q(entry.description)));
    } catch (const std::exception&) {
    }
}

} // namespace kelvane::ui
