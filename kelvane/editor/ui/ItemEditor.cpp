/*
 * Modal item editor that hosts the property pages over one shared EditorState and an ItemDraft for
 * the record number. The two static entry points check access, open a new or existing state, run
 * the dialog and return a refresh code only after an accepted save. Loading calls each page's load
 * and then clears the record's Changed flag. Saving starts from the record's values, lets each
 * page gather into them and hands them to SaveScheduledItem. Closing without a save asks first
 * when there are unsaved changes, then calls abandonIfNew.
 */
#include "ItemEditor.h"

#include "editor/ui/AfterCompletionPage.h"
#include "editor/ui/BasicInformationPage.h"
#include "editor/ui/LogsPage.h"
#include "editor/ui/MiscOptionsPage.h"
#include "editor/ui/PreConditionsPage.h"
#include "editor/ui/ProcessControlPage.h"
#include "editor/ui/ScheduledTimesPage.h"
#include "editor/ui/SoundFilePage.h"
#include "logs/ui/GeneralReportWindow.h"
#include "settings/DisplayFormats.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/Hints.h"
#include "shell/ui/MessageBoxes.h"
#include "store/ItemDraft.h"
#include "store/SchedItemInfo.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvane::ui {

// The draft is built from the record number and flagged as new in Add mode; unsavedChanges later
// asks it whether anything changed.
ItemEditor::ItemEditor(EditorState state, QWidget* parent)
    : QDialog(parent), m_state(std::move(state)),
      m_draft(std::make_unique<ItemDraft>(m_state.recNo, m_state.mode == EditorMode::Add)) {
    setObjectName(QStringLiteral("TFormJobProperties"));
    setWindowTitle(QString::fromLatin1(kEditorCaption));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* menu = new QMenuBar(this);
    auto* file = menu->addMenu(QStringLiteral("&File"));
    m_saveAction = file->addAction(QStringLiteral("&Save"), this, &ItemEditor::save);
    m_saveAction->setObjectName(QStringLiteral("MenuSave"));
    file->addAction(QStringLiteral("&Cancel"), this, &ItemEditor::close)->setObjectName(QStringLiteral("MenuCancel"));
    menu->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&Help"), this, [this] {
        showHelp(QStringLiteral("Scheduled_Command_Properties"), this);
    });
    layout->setMenuBar(menu);

    auto* top = new QHBoxLayout;
    m_saveButton = new QPushButton(QStringLiteral("Save"), this);
    m_saveButton->setObjectName(QStringLiteral("ButtonSave"));
    m_saveButton->setToolTip(QStringLiteral("Save the item and close."));
    connect(m_saveButton, &QPushButton::clicked, this, &ItemEditor::save);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    cancel->setToolTip(QStringLiteral("Close without saving."));
    connect(cancel, &QPushButton::clicked, this, &ItemEditor::cancel);
    auto* print = new QPushButton(QStringLiteral("Print"), this);
    print->setObjectName(QStringLiteral("ButtonPrint"));
    print->setToolTip(QStringLiteral("Show a report of this item's properties as stored,\nto print or copy."));
    connect(print, &QPushButton::clicked, this, [this] { ShowGeneralReport(m_state.recNo, this); });
    auto* hints = new QPushButton(QStringLiteral("Hints"), this);
    hints->setObjectName(QStringLiteral("ButtonHints"));
    hints->setToolTip(QStringLiteral("Switch these pop-up hints off or on."));
    connect(hints, &QPushButton::clicked, this, [this] { MessageBoxes::information(this, ToggleHints()); });
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("ButtonHelp"));
    help->setToolTip(QStringLiteral("Help on the page on top."));
    connect(help, &QPushButton::clicked, this,
            [this] { showHelp(QString::fromStdString(EditorHelpTopic(m_tabs->currentIndex())), this); });
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("LabelNotice"));
    m_notice->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    m_clock = new QLabel(this);
    m_clock->setObjectName(QStringLiteral("LabelClock"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_saveButton, cancel, print, hints, help})
        top->addWidget(w);
    top->addWidget(m_notice, 1);
    top->addWidget(m_clock);
    layout->addLayout(top);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("Tabs"));
    m_basic = new BasicInformationPage(m_state, m_tabs);
    auto* times = new ScheduledTimesPage(m_state, m_tabs);
    auto* conditions = new PreConditionsPage(m_state, m_tabs);
    auto* logs = new LogsPage(m_state, m_tabs);
    auto* sound = new SoundFilePage(m_state, m_tabs);
    auto* misc = new MiscOptionsPage(m_state, m_tabs);
    // The Before Startup tab is a bare widget, not an EditorPage, so it stays out of m_pages and
    // takes no part in load, gather or the view-only setup.
    auto* before = new QWidget(m_tabs);
    auto* after = new AfterCompletionPage(m_state, m_tabs);
    m_process = new ProcessControlPage(m_state, m_tabs);
    m_tabs->addTab(m_basic, QStringLiteral("Basic Information"));
    m_tabs->addTab(times, QStringLiteral("Scheduled Times"));
    m_tabs->addTab(conditions, QStringLiteral("Pre-Existing Conditions"));
    m_tabs->addTab(logs, QStringLiteral("Logs"));
    m_tabs->addTab(sound, QStringLiteral("Sound File"));
    m_tabs->addTab(misc, QStringLiteral("Misc Options"));
    m_tabs->addTab(before, QStringLiteral("Before Startup"));
    m_tabs->addTab(after, QStringLiteral("After Completion"));
    m_tabs->addTab(m_process, QStringLiteral("Process Control"));
    // m_pages holds the eight EditorPage tabs in tab order; load, gather and setViewOnly all walk
    // this list.
    m_pages = {m_basic, times, conditions, logs, sound, misc, after, m_process};
    layout->addWidget(m_tabs, 1);

    auto* bottom = new QHBoxLayout;
    m_creator = new QLineEdit(this);
    m_creator->setObjectName(QStringLiteral("EditCreatedBy"));
    m_creator->setReadOnly(true);
    m_operation = new QLabel(this);
    m_operation->setObjectName(QStringLiteral("LabelOperation"));
    m_recNo = new QLabel(this);
    m_recNo->setObjectName(QStringLiteral("LabelRecNo"));
    bottom->addWidget(new QLabel(QStringLiteral("Entry Created By:"), this));
    bottom->addWidget(m_creator, 1);
    bottom->addWidget(new QLabel(QStringLiteral("Operation:"), this));
    bottom->addWidget(m_operation);
    bottom->addWidget(new QLabel(QStringLiteral("Rec No:"), this));
    bottom->addWidget(m_recNo);
    layout->addLayout(bottom);

    // Editing the title renames the window as the user types, and a new command lets the process
    // page preset its display option.
    connect(m_basic, &BasicInformationPage::titleEdited, this, [this](const QString& title) {
        setWindowTitle(QString::fromStdString(EditorCaption(title.toStdString())));
    });
    connect(m_basic, &BasicInformationPage::commandChanged, this,
            [this](const QString& command) { m_process->presetDisplayOption(command); });

    // Load: the pages from the record, then the stored display option wins over the command's preset.
    for (EditorPage* page : m_pages)
        page->load();
    m_recNo->setText(QString::number(m_state.recNo));
    // An edited item shows the creator recorded in it; a new item shows the creator name from the
    // state.
    m_creator->setText(
        QString::fromStdString(m_state.mode == EditorMode::Edit ? CreatorText(m_state.record) : m_state.creator));
    // Lime marks an existing item whose ADMIN_UPDT flag is Y.
    if (m_state.record.ADMIN_UPDT == "Y" && m_state.mode == EditorMode::Edit)
        m_creator->setStyleSheet(QStringLiteral("background-color: lime;"));
    m_operation->setText(m_state.mode == EditorMode::Edit ? QStringLiteral("Edit\\View") : QStringLiteral("Add"));
    if (m_state.mode == EditorMode::Edit)
        setWindowTitle(QString::fromStdString(EditorCaption(m_state.record.TITLE)));
    // View-only access disables every tab and both save controls, after each page has painted its
    // own controls silver.
    if (m_state.viewOnly) {
        m_notice->setText(QString::fromLatin1(kViewOnlyNotice));
        for (EditorPage* page : m_pages)
            page->setViewOnly();
        // No page of a view-only item changes anything, its sub-dialogs included.
        for (int i = 0; i < m_tabs->count(); ++i)
            m_tabs->widget(i)->setEnabled(false);
        m_saveButton->setEnabled(false);
        m_saveAction->setEnabled(false);
    }
    // Cleared once every page has loaded, so whatever the loading steps set does not count; only
    // later edits make unsavedChanges true.
    m_state.record.Changed = 0;
    // Enter in a box must not press the first button after it (a browse button, say).
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    // A one-second timer keeps the clock label current, and updateClock is also called at once so
    // the label is not blank for the first second.
    m_clockTimer = new QTimer(this);
    connect(m_clockTimer, &QTimer::timeout, this, &ItemEditor::updateClock);
    m_clockTimer->start(1000);
    updateClock();
    resize(1060, 720);
    m_basic->findChild<QLineEdit*>(QStringLiteral("EditTaskName"))->setFocus();
}

ItemEditor::~ItemEditor() = default;

// Refuses at once when the current user may not add items. A record number of zero or less from
// OpenNewItem means none was issued. The number is written to recNo before the dialog runs, so the
// caller has it even when the dialog is cancelled; if building or running the editor throws, the
// number is abandoned and 0 is returned.
int ItemEditor::AddScheduledItem(QWidget* parent, std::int32_t* recNo) {
    if (auto refusal = AccessRefusal(CurrentUser(), ItemCommand::Add, CurrentUser().userId)) {
        MessageBoxes::information(parent, QString::fromStdString(*refusal));
        return 0;
    }
    EditorState state = OpenNewItem(CurrentUser(), Now());
    if (state.recNo <= 0) {
        MessageBoxes::information(parent, QStringLiteral("No record number could be issued for a new item: the "
                                                         "table of record numbers cannot be written just now."));
        return 0;
    }
    *recNo = state.recNo;
    try {
        ItemEditor editor(std::move(state), parent);
        // A nonzero result comes only from an accepted save; any other way of closing returns 0.
        return editor.exec() == QDialog::Accepted ? editor.refreshCode() : 0;
    } catch (const std::exception& e) {
        AbandonNewItem(EditorMode::Add, false, *recNo);
        MessageBoxes::information(parent,
                                  QStringLiteral("The new item could not be prepared: ") + QString::fromUtf8(e.what()));
        return 0;
    }
}

// The author is read first because AccessRefusal judges view and edit access against it; any
// exception from reading, opening or running the editor is reported and yields 0.
int ItemEditor::EditScheduledItem(std::int32_t recNo, QWidget* parent) {
    EditorState state;
    try {
        std::string author;
        SchedItemGetAuthor(recNo, author);
        if (auto refusal = AccessRefusal(CurrentUser(), ItemCommand::ViewEdit, author)) {
            MessageBoxes::information(parent, QString::fromStdString(*refusal));
            return 0;
        }
        state = OpenExistingItem(recNo, CurrentUser());
        ItemEditor editor(std::move(state), parent);
        return editor.exec() == QDialog::Accepted ? editor.refreshCode() : 0;
    } catch (const std::exception& e) {
        MessageBoxes::information(parent, QStringLiteral("The scheduled item could not be read: ") +
                                              QString::fromUtf8(e.what()));
        return 0;
    }
}

// The display formats are fetched on each tick, so a change of format shows within a second.
void ItemEditor::updateClock() {
    m_clock->setText(QString::fromStdString(FormatDateTime(CurrentDisplayFormats().dateClock, Now())));
}

// Builds the values from the record for this mode, lets each page overwrite its part, then hands
// them to SaveScheduledItem, which in Edit mode also receives the record as it was loaded.
void ItemEditor::save() {
    if (m_state.viewOnly)
        return;
    m_state.saveAttempted = true;
    EditorValues values = ValuesFromRecord(m_state.record, m_state.mode);
    for (EditorPage* page : m_pages)
        page->gather(values);
    const TSchedRecord* loaded = m_state.mode == EditorMode::Edit ? &m_state.loaded : nullptr;
    const SaveResult result =
        SaveScheduledItem(m_state.mode, m_state.recNo, m_state.record, values, CurrentUser(), Now(), loaded);
    if (!result.saved) {
        // The message may separate its lines with carriage returns; they become newlines for the
        // message box.
        QString message = QString::fromStdString(result.message);
        message.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        MessageBoxes::information(this, message);
        // A refused save may name a control by object name: the tab that contains it is brought to
        // the front and the control gets focus. A name that matches no child is ignored.
        if (!result.control.empty())
            if (auto* control = findChild<QWidget*>(QString::fromStdString(result.control))) {
                for (int i = 0; i < m_tabs->count(); ++i)
                    if (m_tabs->widget(i)->isAncestorOf(control))
                        m_tabs->setCurrentIndex(i);
                control->setFocus();
            }
        return;
    }
    if (!result.adminUpdateNote.empty())
        MessageBoxes::information(this, QString::fromStdString(result.adminUpdateNote));
    // A successful save stores the refresh code for the entry points, clears Changed and sets
    // m_closing, so no later close or reject asks about unsaved changes or abandons the item.
    m_refreshCode = result.refreshCode;
    m_state.record.Changed = 0;
    m_closing = true;
    accept();
}

// The record's Changed flag catches edits on the pages, and the draft catches what sub-dialogs
// wrote.
bool ItemEditor::unsavedChanges() const {
    if (m_state.record.Changed)
        return true;
    try {
        return m_draft->changed();
    } catch (const std::exception&) {
        return true; // the draft cannot be compared: ask rather than drop a change silently
    }
}

// If the dialog is already closing or nothing is unsaved, it closes without asking; otherwise it
// closes only when the user answers Yes to the unsaved-changes question.
bool ItemEditor::mayClose() {
    if (m_closing || !unsavedChanges())
        return true;
    return MessageBoxes::question(this, QString::fromLatin1(kEditorCaption), QString::fromLatin1(kUnsavedQuestion)) ==
           MessageBoxes::Yes;
}

// Errors are swallowed so that closing can always go ahead.
void ItemEditor::abandonIfNew() {
    // A new item that was not saved gives back its number, however the dialog is closed: its sub-dialogs
    // wrote only to the draft, and what another item may have left under the number goes too.
    try {
        AbandonNewItem(m_state.mode, false, m_state.recNo);
    } catch (const std::exception&) {
    }
}

// Goes through close, and so through closeEvent, for the unsaved-changes question and the abandon
// step.
void ItemEditor::cancel() {
    close();
}

// Ignoring the event keeps the dialog open when the user declines. m_closing is set before the
// base handler runs, so a reject it triggers neither asks again nor abandons a second time.
void ItemEditor::closeEvent(QCloseEvent* event) {
    if (!mayClose()) {
        event->ignore();
        return;
    }
    if (!m_closing)
        abandonIfNew();
    m_closing = true;
    QDialog::closeEvent(event);
}

void ItemEditor::reject() {
    // Escape and the close box come here: the same question as closing.
    if (!m_closing && !mayClose())
        return;
    if (!m_closing)
        abandonIfNew();
    m_closing = true;
    QDialog::reject();
}

} // namespace kelvane::ui
