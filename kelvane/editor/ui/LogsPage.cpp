/*
 * Shows the item's two logging switches and its log-entry limit. load() fills them from the
 * editor's shared record and gather() reads them back into EditorValues. Every user edit on the
 * page goes through markChanged(). The limit box is rewritten with RepairCountText's result when
 * editing ends, so the box shows the same text that gather() hands on.
 */
#include "LogsPage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kelvane::ui {

LogsPage::LogsPage(EditorState& state, QWidget* parent) : EditorPage(state, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Create Log Entry"), this);
    auto* boxLayout = new QVBoxLayout(box);
    m_logOk = new QCheckBox(QStringLiteral("If Basic Launch Conditions Exist"), box);
    m_logOk->setObjectName(QStringLiteral("CheckBoxLogOk"));
    m_logOk->setToolTip(QStringLiteral("Log every run that starts."));
    m_logBad = new QCheckBox(QStringLiteral("If Basic Launch Conditions Do Not Exist"), box);
    m_logBad->setObjectName(QStringLiteral("CheckBoxLogBad"));
    m_logBad->setToolTip(QStringLiteral("Log every run that could not start, with the reason."));
    boxLayout->addWidget(m_logOk);
    boxLayout->addWidget(m_logBad);
    // clicked fires only on user clicks, not on the setChecked calls in load(), so loading the
    // record never flags a change.
    for (QCheckBox* c : {m_logOk, m_logBad})
        connect(c, &QCheckBox::clicked, this, [this] { markChanged(); });
    layout->addWidget(box);
    auto* form = new QFormLayout;
    m_maxLogs = new QLineEdit(this);
    m_maxLogs->setObjectName(QStringLiteral("EditMaxLogs"));
    m_maxLogs->setMaxLength(5);
    m_maxLogs->setToolTip(QStringLiteral("The most log entries kept for the item; older ones go first."));
    connect(m_maxLogs, &QLineEdit::textEdited, this, [this] { markChanged(); });
    // The repaired text replaces the typed text once focus leaves or Return is pressed. gather()
    // repairs again, so a value typed but never finished this way still reaches the save in
    // repaired form.
    connect(m_maxLogs, &QLineEdit::editingFinished, this,
            [this] { m_maxLogs->setText(q(RepairCountText(m_maxLogs->text().toStdString()))); });
    form->addRow(QStringLiteral("Maximum Log Entries:"), m_maxLogs);
    layout->addLayout(form);
    layout->addStretch(1);
}

// setText does not emit textEdited, so filling the boxes here does not mark the page changed.
void LogsPage::load() {
    m_logOk->setChecked(m_state.record.LOG_OK);
    m_logBad->setChecked(m_state.record.LOG_BAD);
    m_maxLogs->setText(QString::number(m_state.record.MAX_LOG));
}

void LogsPage::gather(EditorValues& v) const {
    v.logOk = m_logOk->isChecked();
    v.logBad = m_logBad->isChecked();
    // Never shown: kept as loaded.
    v.logMissingFiles = m_state.record.LOG_MSF;
    v.logMissingWindows = m_state.record.LOG_MSW;
    v.maxLogText = RepairCountText(m_maxLogs->text().toStdString());
}

void LogsPage::setViewOnly() {
    // Only the limit box is painted; the two check boxes are left as they are.
    paintSilver(m_maxLogs);
}

} // namespace kelvane::ui
