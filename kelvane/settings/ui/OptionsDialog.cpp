/*
 * Shows the options record on four tabs and writes it back through ApplyOptions on OK. The
 * constructor first makes the stored start-with-PC flag match the real autostart entry, then loads
 * the record into the widgets. form() reads the widgets back into an OptionsForm, and both toggle
 * handlers and apply() work from it. OK runs apply(), which saves, reports a problem or exception
 * in a message box and closes the dialog. Cancel closes it without a further write. The caller's
 * exit-confirmation string is held by reference and changed on OK.
 */
#include "OptionsDialog.h"

#include "AppPaths.h"
#include "settings/DisplayFormats.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kelvane::ui {

// The string is held by reference, so it must outlive the dialog.
OptionsDialog::OptionsDialog(std::string& exitConfirm, QWidget* parent) : QDialog(parent), m_exitConfirm(exitConfirm) {
    setWindowTitle(QStringLiteral("Options"));
    setObjectName(QStringLiteral("OptionsDialog"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("Tabs"));
    m_tabs->setUsesScrollButtons(false); // every page's tab in full
    layout->addWidget(m_tabs);

    auto* displays = new QWidget(m_tabs);
    auto* displaysLayout = new QVBoxLayout(displays);
    displaysLayout->addWidget(new QLabel(QStringLiteral("The following date format selections are shown \nfor a "
                                                        "sample datetime value of Sunday, May 31, 1998 1:35 PM"),
                                         displays));
    auto* nextRunGroup = new QGroupBox(QStringLiteral("Format of date and time for Next Run Time"), displays);
    auto* nextRunLayout = new QVBoxLayout(nextRunGroup);
    m_nextRun = new QComboBox(nextRunGroup);
    m_nextRun->setObjectName(QStringLiteral("nextRunFormat"));
    // Items are added in table order, so a list position is the format index that OptionsForm
    // carries and SetDisplayFormats receives.
    for (const auto& sample : NextRunFormatSamples())
        m_nextRun->addItem(QString::fromStdString(sample));
    nextRunLayout->addWidget(m_nextRun);
    auto* clockGroup = new QGroupBox(QStringLiteral("Format of date and time for current date and clock"), displays);
    auto* clockLayout = new QVBoxLayout(clockGroup);
    m_clock = new QComboBox(clockGroup);
    m_clock->setObjectName(QStringLiteral("clockFormat"));
    for (const auto& sample : DateClockFormatSamples())
        m_clock->addItem(QString::fromStdString(sample));
    clockLayout->addWidget(m_clock);
    displaysLayout->addWidget(nextRunGroup);
    displaysLayout->addWidget(clockGroup);
    displaysLayout->addStretch();
    m_tabs->addTab(displays, QStringLiteral("Datetime Displays"));

    auto* startup = new QWidget(m_tabs);
    auto* startupLayout = new QVBoxLayout(startup);
    // Adds the box to parent->layout(), so each page's layout must be created, as above, before
    // the first box is made on it. Qt returns null for a widget without a layout.
    auto box = [](QWidget* parent, const char* text, const char* name) {
        auto* b = new QCheckBox(QString::fromLatin1(text), parent);
        b->setObjectName(QString::fromLatin1(name));
        parent->layout()->addWidget(b);
        return b;
    };
    m_runAtStartup = box(startup, "Start Kelvane As An Application When PC Starts Up", "runAtStartup");
    m_skipLogin = box(startup, "Skip login screen when Kelvane is started", "skipLogin");
    m_startLocked = box(startup, "Start Kelvane in Locked condition", "startLocked");
    m_startMinimized = box(startup, "Start Kelvane as minimized window", "startMinimized");
    m_stealth = box(startup, "Start Kelvane in stealth mode (invisible to desktop)", "startInStealth");
    startupLayout->addStretch();
    m_tabs->addTab(startup, QStringLiteral("PC Startup Settings"));

    auto* exitPage = new QWidget(m_tabs);
    auto* exitLayout = new QVBoxLayout(exitPage);
    m_exitConfirmBox = box(exitPage, "Ask to confirm if Kelvane should be closed when exiting", "exitConfirm");
    exitLayout->addStretch();
    m_tabs->addTab(exitPage, QStringLiteral("Kelvane Exit"));

    auto* noticesPage = new QWidget(m_tabs);
    auto* noticesLayout = new QVBoxLayout(noticesPage);
    m_notifyBox = box(noticesPage, "Tell me when a scheduled run fails, times out or is avoided", "notifyRunProblems");
    auto* noticesHint = new QLabel(QStringLiteral("A desktop notification is shown for each such run.  When Kelvane "
                                                  "runs as a service, the same line goes to its standard error "
                                                  "(the system journal)."),
                                   noticesPage);
    noticesHint->setWordWrap(true);
    noticesLayout->addWidget(noticesHint);
    noticesLayout->addStretch();
    m_tabs->addTab(noticesPage, QStringLiteral("Run Notices"));

    // Each handler applies the rule to the whole form and pushes the partner box back. The bounce
    // stops after one step: checking stealth checks skip-login, whose handler leaves stealth on,
    // and setChecked with a box's current state emits no toggled signal.
    connect(m_stealth, &QCheckBox::toggled, this, [this](bool on) {
        OptionsForm f = form();
        SetStartInStealth(f, on);
        m_skipLogin->setChecked(f.skipLogin);
    });
    connect(m_skipLogin, &QCheckBox::toggled, this, [this](bool on) {
        OptionsForm f = form();
        SetSkipLogin(f, on);
        m_stealth->setChecked(f.startInStealth);
    });

    auto* buttons = new QDialogButtonBox(this);
    // Clicking OK calls apply. Nothing is connected to the box's accepted signal, so on OK only
    // apply closes the dialog.
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancel"));
    auto* help = buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
    connect(ok, &QPushButton::clicked, this, &OptionsDialog::apply);
    // Cancel writes nothing; the sync in the constructor may already have changed the stored
    // start-with-PC flag.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [this] { showHelp(QStringLiteral("Optional_Settings_For_Kelvane"), this); });
    layout->addWidget(buttons);

    // The sync runs before GetOptions so that the start-up box reflects the real entry. If either
    // call throws, the dialog still opens, built from a default-constructed record.
    TRecSchedOptions stored;
    try {
        SyncRunAtPCStartup(AppDir());
        stored = GetOptions();
    } catch (const std::exception&) {
    }
    const OptionsForm f = OptionsFormFrom(stored);
    // These setChecked calls fire the handlers above. Skip-login is set before stealth, so a
    // record with stealth "Y" and skip-login "N" opens with both boxes checked.
    m_runAtStartup->setChecked(f.runAtPCStartup);
    m_skipLogin->setChecked(f.skipLogin);
    m_startLocked->setChecked(f.startLocked);
    m_startMinimized->setChecked(f.startMinimized);
    m_stealth->setChecked(f.startInStealth);
    m_exitConfirmBox->setChecked(f.exitConfirm);
    m_notifyBox->setChecked(f.notifyRunProblems);
    // An index outside the list clears the selection. form() then reports -1, and that is what OK
    // saves.
    m_nextRun->setCurrentIndex(f.nextRunIndex >= 0 && f.nextRunIndex < m_nextRun->count() ? f.nextRunIndex : -1);
    m_clock->setCurrentIndex(f.clockIndex >= 0 && f.clockIndex < m_clock->count() ? f.clockIndex : -1);
    // Index 1 is the PC Startup Settings tab.
    m_tabs->setCurrentIndex(1);
}

OptionsForm OptionsDialog::form() const {
    OptionsForm f;
    f.runAtPCStartup = m_runAtStartup->isChecked();
    f.skipLogin = m_skipLogin->isChecked();
    f.startLocked = m_startLocked->isChecked();
    f.startMinimized = m_startMinimized->isChecked();
    f.startInStealth = m_stealth->isChecked();
    f.exitConfirm = m_exitConfirmBox->isChecked();
    f.notifyRunProblems = m_notifyBox->isChecked();
    f.nextRunIndex = m_nextRun->currentIndex();
    f.clockIndex = m_clock->currentIndex();
    return f;
}

void OptionsDialog::apply() {
    try {
        if (auto problem = ApplyOptions(form(), CurrentUser(), AppDir(), m_exitConfirm))
            MessageBoxes::information(this, QString::fromStdString(*problem));
    } catch (const std::exception& e) {
        // An exception's text is shown in place of a problem message; the settings changed before
        // the throw stay changed.
        MessageBoxes::information(this, QString::fromStdString(e.what()));
    }
    // Runs after a problem or a caught exception too, so OK always closes the dialog.
    accept();
}

} // namespace kelvane::ui
