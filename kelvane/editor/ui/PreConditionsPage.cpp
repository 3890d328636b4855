/*
 * Edits the item's pre-existing conditions. Two buttons open sub-dialogs that write straight into
 * the shared record, two labels show whether each condition is set, and two boxes hold the run
 * limit and the running total. load() fills the boxes from the record and refreshes the labels,
 * and gather() passes both counts on through RepairCountText. The sub-dialogs change
 * m_state.record themselves, so after each one closes the labels are recomputed from the record
 * rather than from the dialog's result.
 */
#include "PreConditionsPage.h"

#include "editor/ui/FreeSpaceDialog.h"
#include "editor/ui/RequiredFilesDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvane::ui {

PreConditionsPage::PreConditionsPage(EditorState& state, QWidget* parent) : EditorPage(state, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    auto* files = new QPushButton(QStringLiteral("File(s) That MUST Exist Before Scheduled Item Runs"), this);
    files->setObjectName(QStringLiteral("ButtonFilesMustExist"));
    files->setToolTip(QStringLiteral("Files that must all exist, or of which one must exist, for the item to run."));
    m_filesIndicator = new QLabel(this);
    m_filesIndicator->setObjectName(QStringLiteral("IndicatorFilesMustExist"));
    connect(files, &QPushButton::clicked, this, [this] {
        // The dialog is modal and gets the shared record by reference, so whatever it saves is
        // already in m_state.record when exec() returns.
        RequiredFilesDialog dialog(m_state.recNo, m_state.record, this);
        dialog.exec();
        // PREC_EXIST is derived again whether the dialog saved or was closed, so it always follows
        // the two list flags. For example, with the AND flag cleared but the OR flag still set, it
        // stays true.
        m_state.record.PREC_EXIST = m_state.record.FEXIST_AND || m_state.record.FEXIST_OR;
        refreshIndicators();
    });
    auto* disk = new QPushButton(QStringLiteral("Minimum Hard Drive Space"), this);
    disk->setObjectName(QStringLiteral("ButtonMinDiskSpace"));
    disk->setToolTip(QStringLiteral("The free disk space the item needs to run."));
    m_diskIndicator = new QLabel(this);
    m_diskIndicator->setObjectName(QStringLiteral("IndicatorMinDiskSpace"));
    connect(disk, &QPushButton::clicked, this, [this] {
        // The dialog's result is ignored here as well: the label is simply recomputed from the
        // record afterwards.
        FreeSpaceDialog dialog(m_state.record, this);
        dialog.exec();
        refreshIndicators();
    });
    grid->addWidget(files, 0, 0);
    grid->addWidget(m_filesIndicator, 0, 1);
    grid->addWidget(disk, 1, 0);
    grid->addWidget(m_diskIndicator, 1, 1);

    m_maxRuns = new QLineEdit(this);
    m_maxRuns->setObjectName(QStringLiteral("EditMaxRunsForPreCond"));
    m_maxRuns->setMaxLength(5);
    m_maxRuns->setToolTip(QStringLiteral("How many times the item runs while its conditions are met; 0 for as many "
                                         "as possible."));
    connect(m_maxRuns, &QLineEdit::textEdited, this, [this] { markChanged(); });
    connect(m_maxRuns, &QLineEdit::editingFinished, this,
            [this] { m_maxRuns->setText(q(RepairCountText(m_maxRuns->text().toStdString()))); });
    grid->addWidget(new QLabel(QStringLiteral("Maximum number of times to run scheduled item when pre-conditions "
                                              "exist:"),
                               this),
                    2, 0);
    grid->addWidget(m_maxRuns, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("0 = As many as possible"), this), 2, 2);

    m_totalRuns = new QLineEdit(this);
    m_totalRuns->setObjectName(QStringLiteral("EditTotalPreExistCondRuns"));
    // The total can't be typed into; the Reset button is the only way to change it.
    m_totalRuns->setReadOnly(true);
    m_totalRuns->setToolTip(QStringLiteral("How many times the item has run with its conditions met."));
    auto* reset = new QPushButton(QStringLiteral("Reset Total"), this);
    reset->setObjectName(QStringLiteral("ButtonResetTotal"));
    reset->setToolTip(QStringLiteral("Start counting the runs again from 0."));
    connect(reset, &QPushButton::clicked, this, [this] {
        // The change is marked only when the total held something other than blank or "0". For
        // example, a total of "17" becomes "0" and marks the page changed, while resetting a "0"
        // does not.
        const QString before = m_totalRuns->text().trimmed();
        m_totalRuns->setText(QStringLiteral("0"));
        if (!before.isEmpty() && before != QLatin1String("0"))
            markChanged();
    });
    grid->addWidget(new QLabel(QStringLiteral("Total number of times this scheduled item has run with pre-existing "
                                              "conditions:"),
                               this),
                    3, 0);
    grid->addWidget(m_totalRuns, 3, 1);
    grid->addWidget(reset, 3, 2);
    layout->addStretch(1);
}

void PreConditionsPage::load() {
    m_maxRuns->setText(QString::number(m_state.record.MAX_PRUNS));
    m_totalRuns->setText(QString::number(m_state.record.TTLPRERUN));
    refreshIndicators();
}

void PreConditionsPage::refreshIndicators() {
    const TSchedRecord& r = m_state.record;
    // The files label says yes when either list flag is set, the same rule used for PREC_EXIST
    // above.
    m_filesIndicator->setText(q(YesNoText(r.FEXIST_AND || r.FEXIST_OR)));
    m_diskIndicator->setText(q(YesNoText(MinimumDiskSpaceSet(r))));
}

void PreConditionsPage::gather(EditorValues& v) const {
    v.maxRunsText = RepairCountText(m_maxRuns->text().toStdString());
    // The read-only total goes through the same repair as the limit, so even a value shown as
    // loaded is passed on in repaired form.
    v.totalRunsText = RepairCountText(m_totalRuns->text().toStdString());
}

void PreConditionsPage::setViewOnly() {
    // Only the limit box is painted; the total is read-only already.
    paintSilver(m_maxRuns);
}

} // namespace kelvane::ui
