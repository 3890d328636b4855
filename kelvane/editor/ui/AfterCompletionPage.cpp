/*
 * The page holds two buttons, each opening a dialog, and two labels that show yes or no for
 * RSTART_EX and SIMPLER_EX of the shared record. load only repaints those labels from
 * m_state.record, and gather writes nothing, so the page's effect on the item comes from the
 * dialogs and from the SIMPLER_EX assignment below.
 */
#include "AfterCompletionPage.h"

#include "editor/ui/RestartSettingsDialog.h"
#include "utilities/ui/SimpleListDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvane::ui {

AfterCompletionPage::AfterCompletionPage(EditorState& state, QWidget* parent) : EditorPage(state, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* restart = new QPushButton(QStringLiteral("Restart Scheduled Item"), this);
    restart->setObjectName(QStringLiteral("ButtonRestartSettings"));
    restart->setToolTip(QStringLiteral("Start the item again after it ends: a number of times or without end."));
    m_restartIndicator = new QLabel(this);
    m_restartIndicator->setObjectName(QStringLiteral("IndicatorRestart"));
    // load runs whatever exec returns, so the restart label always shows RSTART_EX as the record
    // holds it after the dialog.
    connect(restart, &QPushButton::clicked, this, [this] {
        RestartSettingsDialog dialog(m_state.recNo, m_state.record, m_state.mode, this);
        dialog.exec();
        load();
    });
    m_programsIndicator = new QLabel(this);
    m_programsIndicator->setObjectName(QStringLiteral("IndicatorSimpleList"));
    m_programsIndicator->setToolTip(QStringLiteral("Whether a simple list of programs runs after the item."));
    grid->addWidget(restart, 0, 0);
    grid->addWidget(m_restartIndicator, 0, 1);
    auto* programs = new QPushButton(QStringLiteral("Run Simple List Of Programs"), this);
    programs->setObjectName(QStringLiteral("ButtonSimpleList"));
    programs->setToolTip(QStringLiteral("Programs that run one after another\nonce the item has finished."));
    connect(programs, &QPushButton::clicked, this, [this] {
        SimpleListDialog dialog(m_state.recNo, m_state.mode, this);
        // A cancelled list dialog changes neither the record nor the changed state.
        if (dialog.exec() != QDialog::Accepted)
            return;
        // On OK the flag is taken from the dialog and the item is marked changed even when the
        // flag keeps its value.
        m_state.record.SIMPLER_EX = dialog.hasPrograms();
        markChanged();
        load();
    });
    grid->addWidget(programs, 1, 0);
    grid->addWidget(m_programsIndicator, 1, 1);
    // The empty third column takes the spare width, keeping buttons and labels at the left.
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
}

void AfterCompletionPage::load() {
    m_restartIndicator->setText(q(YesNoText(m_state.record.RSTART_EX)));
    m_programsIndicator->setText(q(YesNoText(m_state.record.SIMPLER_EX)));
}

} // namespace kelvane::ui
