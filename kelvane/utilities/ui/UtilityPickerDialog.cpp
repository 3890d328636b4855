/*
 * Lets the user pick one built-in utility for item m_recNo. Each list entry shows a caption and
 * carries the utility's command text under Qt::UserRole. The selection drives the description
 * below the list and whether OK is enabled. choose, reached by a double-click or OK, records the
 * command, opens that utility's definition editor and ends the dialog with Chosen whether or not
 * the definition was saved; definitionSaved() carries that outcome to the caller.
 */
#include "UtilityPickerDialog.h"

#include "shell/ui/HelpWindow.h"
#include "utilities/ItemUtilities.h"
#include "utilities/ui/UtilityEditors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvane::ui {

UtilityPickerDialog::UtilityPickerDialog(std::int32_t recNo, QWidget* parent) : QDialog(parent), m_recNo(recNo) {
    setWindowTitle(QStringLiteral("Pre-Defined Utilities by Kelvane"));
    setObjectName(QStringLiteral("UtilityPickerDialog"));
    auto* layout = new QVBoxLayout(this);

    auto* prompt = new QLabel(QStringLiteral("Select a pre-defined utility to schedule from the below list"), this);
    prompt->setObjectName(QStringLiteral("prompt"));
    prompt->setToolTip(QStringLiteral("Click a utility to read what it does;\ndouble-click it to schedule it."));
    layout->addWidget(prompt);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("utilityList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setToolTip(QStringLiteral("Kelvane's built-in utilities.\nDouble-click one to schedule it."));
    // One entry per utility, in PickerUtilities order; the command is kept on the item so choose
    // and showSelection can look the utility up again by it.
    for (const PredefinedUtility& u : PickerUtilities()) {
        auto* item = new QListWidgetItem(QString::fromLatin1(u.caption), m_list);
        item->setData(Qt::UserRole, QString::fromLatin1(u.command));
    }
    layout->addWidget(m_list, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusText"));
    m_status->setWordWrap(true);
    // Reserves room for three lines of wrapped description.
    m_status->setMinimumHeight(m_status->fontMetrics().lineSpacing() * 3);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_status->setToolTip(QStringLiteral("What the selected utility does."));
    layout->addWidget(m_status);

    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setDefault(true);
    m_ok->setToolTip(QStringLiteral("Schedules the selected utility."));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setToolTip(QStringLiteral("Closes this window without\nchanging the scheduled item."));
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("help"));
    help->setToolTip(QStringLiteral("Opens the help on choosing\nwhat to schedule."));
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);

    // The selection, not the current item: a list that gets the focus has a current row nobody chose.
    connect(m_list, &QListWidget::itemSelectionChanged, this, &UtilityPickerDialog::showSelection);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &UtilityPickerDialog::choose);
    // Does nothing with no selection, which showSelection already prevents by disabling OK.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        const QList<QListWidgetItem*> selected = m_list->selectedItems();
        if (!selected.isEmpty())
            choose(selected.first());
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { showHelp(QStringLiteral("Basic_Information_Tab"), this); });
    // Runs once before any selection, so OK starts disabled and the description empty.
    showSelection();
}

std::string UtilityPickerDialog::chosenCommand() const {
    return m_chosen;
}

// m_chosen is set even when no utility has that command; m_saved is then false and the editor is
// not opened. The dialog always ends with Chosen here.
void UtilityPickerDialog::choose(QListWidgetItem* item) {
    m_chosen = item->data(Qt::UserRole).toString().toStdString();
    const PredefinedUtility* utility = FindPickerUtility(m_chosen);
    m_saved = utility && EditUtilityDefinition(utility->editor, m_recNo, this);
    done(Chosen);
}

// The selection mode is single, so the first selected item is the only one. An unknown command
// blanks the description.
void UtilityPickerDialog::showSelection() {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    m_ok->setEnabled(!selected.isEmpty());
    const PredefinedUtility* utility =
        selected.isEmpty() ? nullptr : FindPickerUtility(selected.first()->data(Qt::UserRole).toString().toStdString());
    m_status->setText(utility ? QString::fromLatin1(utility->statusText) : QString());
}

} // namespace kelvane::ui
