/*
 * Implements the dialog that edits an item's four daily exclusion ranges. The constructor reads
 * the rows with TimeRangesFromRecord and builds one grid row per range: an Enabled box and From
 * and To pickers at minute precision. OK rebuilds the rows from the widgets and passes them to
 * StoreTimeRanges. If that refuses, the refused row's From picker turns red, the message is shown
 * and the dialog stays open. Cancel rejects without touching the record, Help opens the help page,
 * and Hints toggles the pop-up hints and shows the returned text.
 */
#include "TimeRangeDialog.h"

#include "editor/TimeRanges.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/Hints.h"
#include "shell/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kelvane::ui {

namespace {

// Only the hour and minute of the stored value are kept, so a stored 09:30:45 on any date shows as
// 09:30.
QTime pickerTime(TDateTime value) {
    const DateParts p = DecodeDateTime(value);
    return QTime(p.hour, p.minute);
}

// This is the inverse of pickerTime. Picker seconds are not stored, so a value that is already on
// the minute survives a round trip unchanged.
TDateTime storedTime(const QTime& time) {
    return EncodeTime(time.hour(), time.minute());
}

// The red of a refused From picker; an empty sheet is the normal background.
const QString kRefusedSheet = QStringLiteral("QTimeEdit { background-color: red; }");

} // namespace

TimeRangeDialog::TimeRangeDialog(TSchedRecord& record, QWidget* parent) : QDialog(parent), m_record(record) {
    setWindowTitle(QStringLiteral("Time Range Exclusions"));
    setObjectName(QStringLiteral("TimeRangeDialog"));
    auto* layout = new QVBoxLayout(this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("From"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("To"), this), 0, 3);
    const TimeRangeRows rows = TimeRangesFromRecord(record);
    // Grid row i+1 holds range i+1 under the header row. The labels and object names use the same
    // 1-based number, so range 1 has CheckEnabled1, TimeFrom1 and TimeTo1.
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        grid->addWidget(new QLabel(QStringLiteral("Time Range ") + n, this), i + 1, 0);

        auto* enabled = new QCheckBox(QStringLiteral("Enabled"), this);
        enabled->setObjectName(QStringLiteral("CheckEnabled") + n);
        enabled->setToolTip(QStringLiteral("Check this box to keep your scheduled item\nfrom running between the "
                                           "From and To\ntimes of this range on every day."));
        enabled->setChecked(rows[static_cast<std::size_t>(i)].enabled);

        // The lambda captures n by reference and is called only inside this iteration, while n
        // exists.
        auto makePicker = [this, &n](const char* name, const QString& hint, TDateTime value) {
            auto* picker = new QTimeEdit(pickerTime(value), this);
            picker->setObjectName(QLatin1String(name) + n);
            picker->setDisplayFormat(QStringLiteral("hh:mm"));
            picker->setToolTip(hint);
            // Any edit of a picker clears the red mark okClicked put on it, so the mark lasts
            // until the user changes that time.
            connect(picker, &QTimeEdit::timeChanged, picker, [picker] { picker->setStyleSheet(QString()); });
            return picker;
        };
        m_from[static_cast<std::size_t>(i)] =
            makePicker("TimeFrom",
                       QStringLiteral("The time of day at which this range\nbegins.  It may not be later "
                                      "than\nthe To time."),
                       rows[static_cast<std::size_t>(i)].from);
        m_to[static_cast<std::size_t>(i)] =
            makePicker("TimeTo",
                       QStringLiteral("The time of day at which this range\nends.  A range can not span "
                                      "midnight."),
                       rows[static_cast<std::size_t>(i)].to);
        m_enabled[static_cast<std::size_t>(i)] = enabled;
        grid->addWidget(enabled, i + 1, 1);
        grid->addWidget(m_from[static_cast<std::size_t>(i)], i + 1, 2);
        grid->addWidget(m_to[static_cast<std::size_t>(i)], i + 1, 3);
    }
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setDefault(true);
    ok->setToolTip(QStringLiteral("Press this button to keep these time ranges\nand close this window."));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    cancel->setToolTip(QStringLiteral("Press this button to close this window\nwithout keeping any changes."));
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("ButtonHelp"));
    help->setToolTip(QStringLiteral("Press this button to read about\ntime range exclusions."));
    auto* hints = new QPushButton(QStringLiteral("Hints"), this);
    hints->setObjectName(QStringLiteral("ButtonHints"));
    hints->setToolTip(QStringLiteral("Press this button to switch these\npop-up hints off or on."));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addWidget(hints);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &TimeRangeDialog::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [this] { showHelp(QStringLiteral("The_Time_Range_Exclusions_Window"), this); });
    connect(hints, &QPushButton::clicked, this, [this] { MessageBoxes::information(this, ToggleHints()); });
}

void TimeRangeDialog::okClicked() {
    TimeRangeRows rows;
    // The rows come from the widgets alone. The record is written only inside StoreTimeRanges.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].enabled = m_enabled[i]->isChecked();
        rows[i].from = storedTime(m_from[i]->time());
        rows[i].to = storedTime(m_to[i]->time());
    }
    const TimeRangeStoreResult result = StoreTimeRanges(m_record, rows);
    if (!result.stored) {
        // result.row is 1-based, like the labels, so row 1 marks m_from[0]. The picker turns red
        // before the message is shown, and focus moves to it afterwards.
        QTimeEdit* refused = m_from[static_cast<std::size_t>(result.row - 1)];
        refused->setStyleSheet(kRefusedSheet);
        MessageBoxes::information(this, QString::fromStdString(result.message));
        refused->setFocus();
        return;
    }
    // The dialog is accepted only after a stored result, so Accepted means the ranges went into
    // the record.
    accept();
}

} // namespace kelvane::ui
