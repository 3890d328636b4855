/*
 * Edits how the launch date and time are passed on the command line of one scheduled item,
 * identified by m_recNo. m_choice is the single state. Every control change goes to
 * controlsChanged, which copies all controls into m_choice, lets SettleDelimiter adjust it, writes
 * it back with showChoice and rebuilds the sample label. m_showing keeps showChoice's own widget
 * updates from re-entering that path. Loading and saving run through InItemDraft for the record
 * number. Defaults only resets m_choice; only Save writes, and it closes the dialog when it
 * succeeds.
 */
#include "SystemParametersDialog.h"

#include "shell/ui/HelpWindow.h"
#include "shell/ui/Hints.h"
#include "shell/ui/MessageBoxes.h"
#include "shell/ui/NamedButton.h"
#include "store/ItemDraft.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

namespace kelvane::ui {

namespace {

// The box is not put in any layout; the caller places it.
QCheckBox* checkBox(QWidget* parent, const QString& text, const char* name, const QString& hint) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(hint);
    return box;
}

// Entries are added in table order, so a list position equals the index m_choice stores for it.
// Each entry is decoded as UTF-8.
QComboBox* entryList(QWidget* parent, std::span<const char* const> entries, const char* name, const QString& hint) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setToolTip(hint);
    for (const char* entry : entries)
        list->addItem(QString::fromUtf8(entry));
    return list;
}

} // namespace

// working is held by reference and handed to SaveSystemParameters, so it must outlive the dialog.
SystemParametersDialog::SystemParametersDialog(std::int32_t recNo, TSchedRecord& working, QWidget* parent)
    : QDialog(parent), m_recNo(recNo), m_working(working) {
    setWindowTitle(QStringLiteral("System Parameters For Scheduled Item"));
    setObjectName(QStringLiteral("SystemParametersDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("Tabs"));
    // The tooltip sits on the whole tab widget, not on the page.
    tabs->setToolTip(QStringLiteral("The launch date and time passed to the item."));
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("PageSystemDateTime"));
    auto* pageLayout = new QVBoxLayout(page);
    tabs->addTab(page, QStringLiteral("System Date\\Time"));
    layout->addWidget(tabs, 1);

    m_pass = checkBox(page, QStringLiteral("Pass Kelvane's Date And/Or Time Value At Runtime As A Parameter"),
                      "CheckBoxPass",
                      QStringLiteral("Click this checkbox if you want Kelvane \nto pass date and\\or time "
                                     "information to your \nscheduled item as a parameter."));
    pageLayout->addWidget(m_pass);

    // Everything below the pass box sits on this panel, so showChoice can hide and disable the
    // whole set in one step when pass is off.
    m_panel = new QWidget(page);
    m_panel->setObjectName(QStringLiteral("PanelOptions"));
    auto* panel = new QGridLayout(m_panel);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* note = new QPlainTextEdit(m_panel);
    note->setObjectName(QStringLiteral("MemoNote"));
    note->setReadOnly(true);
    note->setToolTip(QStringLiteral("How the date and time are passed."));
    note->setPlainText(
        QStringLiteral("Use the below check boxes and drop down lists to build a date and\\or time format to be "
                       "passed \nonto the command line of the item being scheduled.  A sample date value of May 31, "
                       "1998 and \ntime value of 01:35 PM are used below for demonstration purposes only."));
    // Four text lines plus 12 pixels, so the note never grows or shrinks with the window.
    note->setFixedHeight(note->fontMetrics().lineSpacing() * 4 + 12);
    panel->addWidget(note, 0, 0, 1, 2);

    m_date = checkBox(m_panel, QStringLiteral("Include Kelvane Launch Date"), "CheckBoxDate",
                      QStringLiteral("Click this checkbox if you want Kelvane \nto pass the date the item is "
                                     "launched \nto your scheduled item as a parameter."));
    m_dateList = entryList(m_panel, SystemDateEntries(), "ComboBoxDate",
                           QStringLiteral("Click the down arrow to select\nthe date format to be used when date "
                                          "\ninformation is passed to your\nscheduled item as a parameter."));
    m_time = checkBox(m_panel, QStringLiteral("Include Kelvane Launch Time"), "CheckBoxTime",
                      QStringLiteral("Click this checkbox if you want Kelvane \nto pass the time the item is "
                                     "launched \nto your scheduled item as a parameter."));
    m_timeList = entryList(m_panel, SystemTimeEntries(), "ComboBoxTime",
                           QStringLiteral("Click the down arrow to select\nthe time format to be used when time "
                                          "\ninformation is passed to your\nscheduled item as a parameter."));
    m_delimiter = checkBox(m_panel, QStringLiteral("Include Delimeter Between Date And Time"), "CheckBoxDelimiter",
                           QStringLiteral("Click this checkbox to use\na delimiter character between\nthe date and "
                                          "time information being\npassed a parameters."));
    m_delimiterList = entryList(m_panel, SystemDelimiterEntries(), "ComboBoxDelimiter",
                                QStringLiteral("Click the down arrow to select\na delimiter character to be used "
                                               "between\nthe date and time information being\npassed a parameters."));
    // The lists are wide enough for their longest entry: format and sample side by side.
    for (QComboBox* list : {m_dateList, m_timeList, m_delimiterList})
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    panel->addWidget(m_date, 1, 0);
    panel->addWidget(m_dateList, 1, 1);
    panel->addWidget(m_time, 2, 0);
    panel->addWidget(m_timeList, 2, 1);
    panel->addWidget(m_delimiter, 3, 0);
    panel->addWidget(m_delimiterList, 3, 1);

    m_prefix = checkBox(
        m_panel, QStringLiteral("Include MOR Prefix To Date For Use By Scheduled Program Parameter Identification"),
        "CheckBoxPrefix",
        QStringLiteral("Click this checkbox if you want Kelvane \nto include a prefix of MORPARMDT= to the date.\nA "
                       "prefix like this may be needed by those \nscheduled programs that want a way of \nidentifying "
                       "which command line parameter \ncontains the date that Kelvane passed. "));
    panel->addWidget(m_prefix, 4, 0, 1, 2);
    auto* caption = new QLabel(
        QStringLiteral("Sample Display Of Date\\Time Format With Current Option Settings To Be Passed On Command Line"),
        m_panel);
    caption->setObjectName(QStringLiteral("LabelSampleCaption"));
    caption->setToolTip(QStringLiteral("The text below is what your scheduled item\nwould receive for the sample "
                                       "date and time."));
    panel->addWidget(caption, 5, 0, 1, 2);
    // Its text is set only by rebuild, from the current build's sample.
    m_sample = new QLabel(m_panel);
    m_sample->setObjectName(QStringLiteral("LabelSample"));
    m_sample->setToolTip(caption->toolTip());
    m_sample->setAutoFillBackground(true);
    QPalette aqua = m_sample->palette();
    // The colour shows only because auto-fill is on; a label does not paint its Window role
    // otherwise.
    aqua.setColor(QPalette::Window, QColor(0, 255, 255));
    m_sample->setPalette(aqua);
    m_sample->setMargin(4);
    panel->addWidget(m_sample, 6, 0, 1, 2);
    pageLayout->addWidget(m_panel);
    pageLayout->addStretch();

    auto* buttons = new QHBoxLayout;
    m_save = NamedButton(this, QStringLiteral("Save"), "ButtonSave",
                         QStringLiteral("Press this button to save your settings."));
    // Kept as a member because the constructor disables it when loading fails.
    m_save->setDefault(true);
    auto* close = NamedButton(this, QStringLiteral("Close"), "ButtonClose",
                              QStringLiteral("Press this button to close this window."));
    auto* defaultsButton = NamedButton(
        this, QStringLiteral("Defaults"), "ButtonDefaults",
        QStringLiteral("Press this button to restore the above \ncomponents with their original system\nvalues."));
    auto* help = NamedButton(this, QStringLiteral("Help"), "ButtonHelp",
                             QStringLiteral("Press this button to read about\nsystem parameters."));
    auto* hints = NamedButton(this, QStringLiteral("Hints"), "ButtonHints",
                              QStringLiteral("Press this button to switch these\npop-up hints off or on."));
    buttons->addStretch();
    for (QPushButton* b : {m_save, close, defaultsButton, help, hints})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // Every control goes to one handler that reads all of them, so the handler does not need to
    // know which one changed.
    for (QCheckBox* box : {m_pass, m_date, m_time, m_delimiter, m_prefix})
        connect(box, &QCheckBox::toggled, this, &SystemParametersDialog::controlsChanged);
    // currentIndexChanged also fires on showChoice's setCurrentIndex calls; m_showing makes those
    // calls return at once in the handler.
    for (QComboBox* list : {m_dateList, m_timeList, m_delimiterList})
        connect(list, &QComboBox::currentIndexChanged, this, &SystemParametersDialog::controlsChanged);
    connect(m_save, &QPushButton::clicked, this, &SystemParametersDialog::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(defaultsButton, &QPushButton::clicked, this, &SystemParametersDialog::defaults);
    connect(help, &QPushButton::clicked, this,
            [this] { showHelp(QStringLiteral("System_Parameters_For_Scheduled_Item"), this); });
    // The text ToggleHints returns is shown as is.
    connect(hints, &QPushButton::clicked, this, [this] { MessageBoxes::information(this, ToggleHints()); });

    // The defaults are built first, so that a stored choice without date and time keeps their format.
    ResetSystemParameterDefaults(m_choice);
    // Builds a first sample from the defaults, so m_build holds a value before the next rebuild
    // passes it back as the previous build.
    rebuild();
    try {
        // When the load throws, the assignment does not happen and m_choice keeps the defaults set
        // above.
        m_choice = InItemDraft(m_recNo, [&] { return LoadSystemParameters(m_recNo); });
    } catch (const std::exception& e) {
        // The defaults saved over a row that could not be read would replace it.
        m_save->setEnabled(false);
        MessageBoxes::information(this, QStringLiteral("The system parameters of the item could not be read: ") +
                                            QString::fromUtf8(e.what()));
    }
    // The loaded choice goes through the same adjustment as every edit before it is shown.
    SettleDelimiter(m_choice);
    showChoice();
    rebuild();
    // The starting size is set after the contents are filled.
    resize(680, 440);
}

// Without m_showing, the first setChecked that changes a box would run controlsChanged, which
// reads the widgets not yet updated back into m_choice. Example: showing pass first would copy the
// old date box into m_choice.date, and the next line would then show that old value instead of the
// loaded one.
void SystemParametersDialog::showChoice() {
    m_showing = true;
    m_pass->setChecked(m_choice.pass);
    m_date->setChecked(m_choice.date);
    m_dateList->setCurrentIndex(m_choice.dateIndex);
    m_time->setChecked(m_choice.time);
    m_timeList->setCurrentIndex(m_choice.timeIndex);
    m_delimiter->setChecked(m_choice.delimiter);
    m_delimiterList->setCurrentIndex(m_choice.delimiterIndex);
    m_prefix->setChecked(m_choice.prefix);
    // The panel is shown and usable only while pass is on; its hidden controls keep their values
    // in m_choice.
    m_panel->setVisible(m_choice.pass);
    m_panel->setEnabled(m_choice.pass);
    m_showing = false;
}

void SystemParametersDialog::controlsChanged() {
    // Ignores the signals raised by showChoice itself.
    if (m_showing)
        return;
    m_choice.pass = m_pass->isChecked();
    m_choice.prefix = m_prefix->isChecked();
    m_choice.date = m_date->isChecked();
    m_choice.time = m_time->isChecked();
    m_choice.delimiter = m_delimiter->isChecked();
    m_choice.dateIndex = m_dateList->currentIndex();
    m_choice.timeIndex = m_timeList->currentIndex();
    m_choice.delimiterIndex = m_delimiterList->currentIndex();
    // SettleDelimiter may change m_choice, so showChoice follows to put any change back on the
    // controls before the sample is rebuilt.
    SettleDelimiter(m_choice);
    showChoice();
    rebuild();
}

void SystemParametersDialog::rebuild() {
    // The previous build is passed in along with the choice, and the result replaces it.
    m_build = BuildSystemParameter(m_choice, m_build);
    m_sample->setText(QString::fromStdString(m_build.sampleLabel()));
}

// Nothing is saved here; Save must still be pressed, and a Save button disabled by a failed load
// stays disabled.
void SystemParametersDialog::defaults() {
    ResetSystemParameterDefaults(m_choice);
    showChoice();
    rebuild();
}

// SaveSystemParameters fills shown, which is kept only when the save succeeds.
void SystemParametersDialog::save() {
    std::string shown;
    // A set result is the failure message. The dialog then stays open and m_shown keeps its old
    // value.
    if (auto failure =
            InItemDraft(m_recNo, [&] { return SaveSystemParameters(m_recNo, m_choice, m_working, shown); })) {
        MessageBoxes::information(this, QString::fromStdString(*failure));
        return;
    }
    // Copied only after a successful save, just before the dialog is accepted.
    m_shown = shown;
    accept();
}

} // namespace kelvane::ui
