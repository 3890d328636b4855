/*
 * Builds a tabbed editor with one AppToClosePage per application slot, fills the pages from the
 * stored definitions of record m_recNo, and writes every page back on Save. Both the read and the
 * write run inside InItemDraft with the same record number. A read that throws leaves every page
 * blank and Save disabled, so the dialog can then only end with Cancelled. A save that returns a
 * refusal message shows it and keeps the dialog open with the user's edits.
 */
#include "AppsToCloseDialog.h"

#include "AppToClosePage.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/Hints.h"
#include "shell/ui/MessageBoxes.h"
#include "store/ItemDraft.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

namespace kelvane::ui {

AppsToCloseDialog::AppsToCloseDialog(std::int32_t recNo, QWidget* parent) : QDialog(parent), m_recNo(recNo) {
    setWindowTitle(QStringLiteral("Definition Of Applications To Close "));
    setObjectName(QStringLiteral("AppsToCloseDialog"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("Tabs"));
    m_tabs->setToolTip(QStringLiteral("Each tab describes one application\nto close when the item runs."));
    // Tabs are numbered from 1 while m_pages is indexed from 0, so the page for the tab
    // "Application 1" is m_pages[0].
    for (int i = 0; i < kAppsToCloseCount; ++i) {
        m_pages[static_cast<std::size_t>(i)] = new AppToClosePage(i + 1, m_tabs);
        m_tabs->addTab(m_pages[static_cast<std::size_t>(i)], QStringLiteral("Application %1").arg(i + 1));
    }
    layout->addWidget(m_tabs, 1);

    auto* buttons = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("ButtonSave"));
    m_save->setDefault(true);
    m_save->setToolTip(QStringLiteral("Press this button to save the five\ndefinitions and close this window."));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    cancel->setToolTip(QStringLiteral("Press this button to close this window\nwithout saving."));
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("ButtonHelp"));
    help->setToolTip(QStringLiteral("Press this button to read about\nclosing applications."));
    auto* hints = new QPushButton(QStringLiteral("Hints"), this);
    hints->setObjectName(QStringLiteral("ButtonHints"));
    hints->setToolTip(QStringLiteral("Press this button to switch these\npop-up hints off or on."));
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addWidget(hints);
    layout->addLayout(buttons);
    connect(m_save, &QPushButton::clicked, this, &AppsToCloseDialog::save);
    connect(cancel, &QPushButton::clicked, this, &AppsToCloseDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { showHelp(QStringLiteral("Applications_To_Close"), this); });
    connect(hints, &QPushButton::clicked, this, [this] { MessageBoxes::information(this, ToggleHints()); });

    try {
        // Page i receives entry i of the loaded list; the loop bound comes from the list itself.
        const AppsToCloseList apps = InItemDraft(m_recNo, [&] { return LoadAppsToClose(m_recNo); });
        for (std::size_t i = 0; i < apps.size(); ++i)
            m_pages[i]->load(apps[i]);
    } catch (const std::exception& e) {
        // Every page is reset, including any the loop above had already filled before the throw.
        for (AppToClosePage* page : m_pages)
            page->load(AppToClose{});
        // Blank tabs saved over definitions that could not be read would wipe them.
        m_save->setEnabled(false);
        MessageBoxes::information(this, QStringLiteral("The applications to close could not be read: ") +
                                            QString::fromUtf8(e.what()));
    }
    resize(640, 300);
}

// Esc and the window's close button also come through reject, so all three ways out return
// Cancelled instead of QDialog's default Rejected value of 0.
void AppsToCloseDialog::reject() {
    done(Cancelled);
}

// Every page is read into a fresh list, so the list sent to SaveAppsToClose always holds what the
// tabs show, unchanged slots included.
void AppsToCloseDialog::save() {
    AppsToCloseList apps;
    for (std::size_t i = 0; i < apps.size(); ++i)
        apps[i] = m_pages[i]->store();
    // A returned message means the save was refused; the dialog stays open with the tabs as they
    // are, and only an empty result ends it with Saved.
    if (auto refusal = InItemDraft(m_recNo, [&] { return SaveAppsToClose(m_recNo, apps); })) {
        MessageBoxes::information(this, QString::fromStdString(*refusal));
        return;
    }
    done(Saved);
}

} // namespace kelvane::ui
