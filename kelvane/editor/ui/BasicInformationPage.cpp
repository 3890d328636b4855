/*
 * The page edits the item's title, command, parameters, working folder and description, and shows
 * the system parameter, file properties and revision. load fills the widgets from m_state.record,
 * and gather copies the five texts into EditorValues. The command box is read-only: only the
 * browse button and the utility picker set it, and each setText fires textChanged, which runs
 * commandEdited to style the box, enable the utility settings button and emit commandChanged.
 * Typing marks the item changed through textEdited, which setText in load does not fire.
 */
#include "BasicInformationPage.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "settings/ui/SystemParametersDialog.h"
#include "shell/ui/FilePickers.h"
#include "shell/ui/PlainText.h"
#include "store/ItemDraft.h"
#include "utilities/ItemUtilities.h"
#include "utilities/SystemParameters.h"
#include "utilities/ui/UtilityEditors.h"
#include "utilities/ui/UtilityPickerDialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvane::ui {

namespace {

constexpr int kDescriptionLimit = 16384;

} // namespace

BasicInformationPage::BasicInformationPage(EditorState& state, QWidget* parent) : EditorPage(state, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("EditTaskName"));
    // The title takes at most 128 characters; the other line boxes take 255.
    m_title->setMaxLength(128);
    m_title->setToolTip(QStringLiteral("The title of the scheduled item, as the main window lists it."));
    // titleEdited passes each typed change on so that the title can be followed elsewhere as it is
    // typed.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) {
        markChanged();
        emit titleEdited(text);
    });
    form->addRow(QStringLiteral("Title:"), m_title);

    m_command = new QLineEdit(this);
    m_command->setObjectName(QStringLiteral("EditRunCommand"));
    m_command->setMaxLength(255);
    m_command->setReadOnly(true); // filled by the browse button or the utility list only
    m_command->setToolTip(QStringLiteral("The program or document to start.\nChoose it with the browse button, or "
                                         "pick one of Kelvane's utilities."));
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("ButtonBrowseCommand"));
    browse->setToolTip(QStringLiteral("Locate the file to schedule."));
    connect(browse, &QPushButton::clicked, this, &BasicInformationPage::browseCommand);
    auto* utilities = new QPushButton(QStringLiteral("Display list of Kelvane Utilities"), this);
    utilities->setObjectName(QStringLiteral("ButtonUtilities"));
    utilities->setToolTip(QStringLiteral("Schedule one of Kelvane's built-in utilities instead of a program."));
    connect(utilities, &QPushButton::clicked, this, &BasicInformationPage::chooseUtility);
    m_utilitySettings = new QPushButton(QStringLiteral("Edit blue highlighted utility settings"), this);
    m_utilitySettings->setObjectName(QStringLiteral("ButtonUtilitySettings"));
    m_utilitySettings->setToolTip(QStringLiteral("Edit what the utility in the blue box works on:\nthe message, the "
                                                 "files to print or monitor,\nor the applications to close."));
    m_utilitySettings->setEnabled(false);
    connect(m_utilitySettings, &QPushButton::clicked, this, [this] {
        // The command is trimmed before the lookup; when no picker utility matches, the click does
        // nothing.
        if (const PredefinedUtility* u = FindPickerUtility(trimmed(m_command->text().toStdString())))
            EditUtilityDefinition(u->editor, m_state.recNo, this);
    });
    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(m_command, 1);
    commandRow->addWidget(browse);
    commandRow->addWidget(utilities);
    form->addRow(QStringLiteral("Item To Schedule:"), commandRow);
    auto* settingsRow = new QHBoxLayout;
    settingsRow->addWidget(m_utilitySettings);
    settingsRow->addStretch(1);
    form->addRow(QString(), settingsRow);

    m_parameters = new QLineEdit(this);
    m_parameters->setObjectName(QStringLiteral("EditRunCommandParms"));
    m_parameters->setMaxLength(255);
    m_parameters->setToolTip(QStringLiteral("The parameters the program is started with, split into words as a "
                                            "shell would, without a shell."));
    connect(m_parameters, &QLineEdit::textEdited, this, [this] { markChanged(); });
    form->addRow(QStringLiteral("Item Parameters:"), m_parameters);

    m_systemParameters = new QLabel(this);
    m_systemParameters->setObjectName(QStringLiteral("StaticTextSystemParameters"));
    m_systemParameters->setToolTip(QStringLiteral("The Kelvane system information added to the parameters."));
    auto* systemInfo = new QPushButton(QStringLiteral("Include Kelvane System Info"), this);
    systemInfo->setObjectName(QStringLiteral("ButtonSystemParameters"));
    systemInfo->setToolTip(QStringLiteral("Pass the launch date and/or time to the\nscheduled item as a parameter."));
    // The label changes only when the dialog is accepted; a cancel leaves the shown parameter as
    // it was.
    connect(systemInfo, &QPushButton::clicked, this, [this] {
        SystemParametersDialog dialog(m_state.recNo, m_state.record, this);
        if (dialog.exec() == QDialog::Accepted)
            m_systemParameters->setText(q(dialog.shownParameter()));
    });
    auto* systemRow = new QHBoxLayout;
    systemRow->addWidget(m_systemParameters, 1);
    systemRow->addWidget(systemInfo);
    form->addRow(QStringLiteral("System Parameters:"), systemRow);

    m_workingDir = new QLineEdit(this);
    m_workingDir->setObjectName(QStringLiteral("EditWorkingDir"));
    m_workingDir->setMaxLength(255);
    m_workingDir->setToolTip(QStringLiteral("The folder the item runs in; a relative command counts from it."));
    connect(m_workingDir, &QLineEdit::textEdited, this, [this] { markChanged(); });
    auto* browseDir = new QPushButton(QStringLiteral("Browse..."), this);
    browseDir->setObjectName(QStringLiteral("ButtonBrowseWorkingDir"));
    browseDir->setToolTip(QStringLiteral("Choose the working directory."));
    connect(browseDir, &QPushButton::clicked, this, [this] {
        const QString folder = FilePickers::folder(this, QStringLiteral("Working Directory"), m_workingDir->text());
        // An empty result means the picker was cancelled: the box and the changed state stay as
        // they were.
        if (!folder.isEmpty()) {
            m_workingDir->setText(folder);
            markChanged();
        }
    });
    auto* dirRow = new QHBoxLayout;
    dirRow->addWidget(m_workingDir, 1);
    dirRow->addWidget(browseDir);
    form->addRow(QStringLiteral("Working Directory:"), dirRow);

    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("MemoDescription"));
    m_description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_description->setToolTip(QStringLiteral("What the item does, for you and other users."));
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        // The description holds at most 16384 characters, as its box always has.
        const QString text = m_description->toPlainText();
        if (text.size() > kDescriptionLimit) {
            // The blocker keeps setPlainText from running this handler again; pasting 16390
            // characters keeps the first 16384 and puts the cursor at the end.
            QSignalBlocker block(m_description);
            m_description->setPlainText(text.left(kDescriptionLimit));
            m_description->moveCursor(QTextCursor::End);
        }
        // Only a change made while the box has focus marks the item changed.
        if (m_description->hasFocus())
            markChanged();
    });
    auto* descriptionBox = new QGroupBox(QStringLiteral("Description"), this);
    auto* descriptionLayout = new QVBoxLayout(descriptionBox);
    descriptionLayout->addWidget(m_description);
    layout->addWidget(descriptionBox, 1);

    auto* properties = new QGroupBox(QStringLiteral("Scheduled File Properties"), this);
    auto* propertiesForm = new QFormLayout(properties);
    // The version is whatever the file or an item file says.
    m_created = TextLabel(properties, "LabelFileCreated");
    m_modified = TextLabel(properties, "LabelFileModified");
    m_size = TextLabel(properties, "LabelFileSize");
    m_version = TextLabel(properties, "LabelFileVersion");
    propertiesForm->addRow(QStringLiteral("Create Date:"), m_created);
    propertiesForm->addRow(QStringLiteral("Modified Date:"), m_modified);
    propertiesForm->addRow(QStringLiteral("Size:"), m_size);
    propertiesForm->addRow(QStringLiteral("File Version:"), m_version);
    auto* current = new QPushButton(QStringLiteral("Current File Properties"), properties);
    current->setObjectName(QStringLiteral("ButtonCurrentFileProperties"));
    current->setToolTip(QStringLiteral("Read the properties of the item's file as it is now."));
    connect(current, &QPushButton::clicked, this, [this] {
        // The properties are read for the command text untrimmed, and the item is marked changed
        // even when they are unchanged.
        showFileProperties(RefreshFileProperties(m_command->text().toStdString(), m_state.record));
        markChanged();
    });
    propertiesForm->addRow(current);

    auto* revisionRow = new QHBoxLayout;
    m_revision = new QLabel(this);
    m_revision->setObjectName(QStringLiteral("LabelRevision"));
    m_lastRevision = new QLabel(this);
    m_lastRevision->setObjectName(QStringLiteral("LabelLastRevision"));
    revisionRow->addWidget(new QLabel(QStringLiteral("Revison Number:"), this));
    revisionRow->addWidget(m_revision);
    revisionRow->addSpacing(20);
    revisionRow->addWidget(new QLabel(QStringLiteral("Last Revision:"), this));
    revisionRow->addWidget(m_lastRevision, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(properties);
    bottom->addLayout(revisionRow, 1);
    layout->addLayout(bottom);

    // Connected after all widgets exist, so every setText on the command, including the one in
    // load, runs commandEdited.
    connect(m_command, &QLineEdit::textChanged, this, &BasicInformationPage::commandEdited);
    // The five widgets that hold the item's own data and that setViewOnly paints.
    m_data = {m_title, m_command, m_parameters, m_workingDir, m_description};
}

void BasicInformationPage::load() {
    const TSchedRecord& r = m_state.record;
    // load's setPlainText therefore does not reach the description handler and cannot mark the
    // item changed.
    QSignalBlocker blockDescription(m_description);
    m_title->setText(q(r.TITLE));
    m_command->setText(q(r.COMMAND));
    m_parameters->setText(q(r.PARMS));
    m_workingDir->setText(q(r.WRK_DIR));
    m_description->setPlainText(q(r.DESC));
    // A new item shows revision 0 and an empty last revision.
    m_revision->setText(QString::number(m_state.mode == EditorMode::Edit ? r.REV_NO : 0));
    m_lastRevision->setText(m_state.mode == EditorMode::Edit ? q(FormatDateTime("mm/dd/yyyy hh:nn:ss", r.AUTH_DT))
                                                             : QString());
    if (m_state.mode == EditorMode::Edit) {
        showFileProperties(StoredFileProperties(r));
        try {
            // Any exception while reading the stored system parameter is dropped, and the label
            // keeps its earlier text.
            m_systemParameters->setText(
                q(InItemDraft(m_state.recNo, [&] { return StoredSystemParameter(m_state.recNo); })));
        } catch (const std::exception&) {
        }
    } else {
        // A new item shows every property blank.
        showFileProperties({});
    }
}

void BasicInformationPage::gather(EditorValues& v) const {
    // The texts are copied untrimmed; the system parameter and the file properties are not
    // gathered.
    v.title = m_title->text().toStdString();
    v.command = m_command->text().toStdString();
    v.parameters = m_parameters->text().toStdString();
    v.workingDirectory = m_workingDir->text().toStdString();
    v.description = m_description->toPlainText().toStdString();
}

void BasicInformationPage::setViewOnly() {
    for (QWidget* w : m_data)
        paintSilver(w);
}

QString BasicInformationPage::title() const {
    return m_title->text();
}

void BasicInformationPage::showFileProperties(const FilePropertyTexts& t) {
    m_created->setText(q(t.created));
    m_modified->setText(q(t.modified));
    m_size->setText(q(t.size));
    m_version->setText(q(t.version));
}

void BasicInformationPage::commandEdited() {
    const std::string command = trimmed(m_command->text().toStdString());
    // Two lookups: any predefined command gets the blue style, but the settings button needs a
    // picker utility that has an editor.
    const bool utility = IsPredefinedCommand(command);
    const PredefinedUtility* picked = FindPickerUtility(command);
    m_utilitySettings->setEnabled(picked && picked->editor != UtilityEditor::None);
    // A utility literal shows in bold yellow on blue, so that it is not taken for a file name.
    m_command->setStyleSheet(utility ? QStringLiteral("background-color: blue; color: yellow; font-weight: bold;")
                                     : QString());
    emit commandChanged(m_command->text(), utility);
}

void BasicInformationPage::browseCommand() {
    // The dialog opens in the folder CommandBrowseFolder derives from the current command and the
    // configuration file.
    const std::string start = CommandBrowseFolder(m_command->text().toStdString(), ConfigIniPath());
    const QString file = FilePickers::openFile(this, QStringLiteral("Please Locate And Select A File To Schedule."),
                                               q(start), QStringLiteral("All Files (*)"));
    // A cancelled dialog leaves command, folder and properties untouched.
    if (file.isEmpty())
        return;
    m_command->setText(file);
    // Picking a file also replaces the working folder with the one RememberCommandFolder returns
    // for it.
    m_workingDir->setText(q(RememberCommandFolder(file.toStdString(), ConfigIniPath())));
    showFileProperties(RefreshFileProperties(file.toStdString(), m_state.record));
    markChanged();
}

void BasicInformationPage::chooseUtility() {
    UtilityPickerDialog picker(m_state.recNo, this);
    // Every result other than Chosen leaves the page as it was.
    if (picker.exec() != UtilityPickerDialog::Chosen)
        return;
    // The working folder and the changed state follow any chosen utility, even one whose
    // definition is then not saved.
    m_workingDir->setText(q(PreCmdsWorkAreaDir()));
    markChanged();
    // A utility whose definition was not saved is not scheduled.
    if (!picker.definitionSaved())
        return;
    // The command, cleared properties and emptied parameters follow only a saved definition;
    // setText here also runs commandEdited.
    m_command->setText(q(picker.chosenCommand()));
    showFileProperties(ClearFileProperties(m_state.record));
    m_parameters->clear();
}

} // namespace kelvane::ui
