/*
 * Builds the read-only "Selected Item" group box and fills it from the SelectedItemInfo values
 * that the schedule list widget computes. Its four command buttons hold no logic: each triggers a
 * QAction owned elsewhere and follows that action's enabled state as it changes. The full
 * description is kept as a std::string beside the short view so that the Zoom window can show all
 * of it.
 */
#include "SelectedItemPanel.h"

#include "engine/ui/ItemWindows.h"
#include "shell/ui/PlainText.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kelvane::ui {

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The tooltip and enabled state are copied from the action at creation; after that only the
// enabled state follows the action, through enabledChanged. A null name leaves the object name
// unset.
QPushButton* commandButton(const QString& text, QAction* command, QWidget* parent, const char* name = nullptr) {
    auto* button = new QPushButton(text, parent);
    if (name)
        button->setObjectName(QLatin1String(name));
    button->setToolTip(command->toolTip());
    button->setEnabled(command->isEnabled());
    QObject::connect(button, &QPushButton::clicked, command, &QAction::trigger);
    QObject::connect(command, &QAction::enabledChanged, button, &QWidget::setEnabled);
    return button;
}
} // namespace

SelectedItemPanel::SelectedItemPanel(const PanelCommands& commands, QWidget* parent)
    : QGroupBox(QStringLiteral("Selected Item"), parent) {
    auto* form = new QFormLayout(this);
    // The panel shows the item's text as the user typed it.
    m_recNo = TextLabel(this, "LabelRecNo");
    m_author = TextLabel(this, "LabelAuthor");
    m_command = TextLabel(this, "LabelCommand");
    // Only the command text can be selected with the mouse, for example to copy it.
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_preConditions = TextLabel(this, "LabelPreConditions");
    m_descriptionView = new QPlainTextEdit(this);
    m_descriptionView->setReadOnly(true);
    m_descriptionView->setMaximumHeight(70);
    m_descriptionView->setToolTip(QStringLiteral("The description of the selected item."));
    m_zoomButton = new QPushButton(QStringLiteral("Zoom..."), this);
    m_zoomButton->setToolTip(QStringLiteral("Show the whole description in a window of its own."));
    connect(m_zoomButton, &QPushButton::clicked, this, [this] {
        // The zoom reads m_description at the moment of the click, so it shows the item last given
        // to showItem.
        DescriptionZoom zoom(q(m_description), this);
        zoom.exec();
    });
    auto* descriptionRow = new QHBoxLayout;
    descriptionRow->addWidget(m_descriptionView, 1);
    descriptionRow->addWidget(m_zoomButton, 0, Qt::AlignTop);
    auto* buttonsRow = new QHBoxLayout;
    // Keeps room for "Yes" whatever the label holds, so the stretch after it starts at a fixed
    // place.
    m_preConditions->setMinimumWidth(m_preConditions->fontMetrics().horizontalAdvance(QStringLiteral("Yes")) + 8);
    buttonsRow->addWidget(m_preConditions);
    buttonsRow->addStretch(1);
    buttonsRow->addWidget(commandButton(QStringLiteral("Doc"), commands.documentation, this));
    buttonsRow->addWidget(
        commandButton(QStringLiteral("Custom Dates List"), commands.customDates, this, "ButtonCustomDatesList"));
    buttonsRow->addWidget(commandButton(QStringLiteral("End Restarts"), commands.endRestarts, this));
    buttonsRow->addWidget(commandButton(QStringLiteral("Stop Run"), commands.stopRun, this, "ButtonStopRun"));
    form->addRow(QStringLiteral("Rec No:"), m_recNo);
    form->addRow(QStringLiteral("Author:"), m_author);
    form->addRow(QStringLiteral("Command:"), m_command);
    form->addRow(QStringLiteral("Description"), descriptionRow);
    form->addRow(QStringLiteral("Pre-Conditions Exist:"), buttonsRow);
    m_missedRuns = TextLabel(this, "LabelMissedRuns");
    m_missedRuns->setToolTip(QStringLiteral("Runs of the item that never started: the PC was off or asleep, or "
                                            "Kelvane was not running."));
    form->addRow(QStringLiteral("Missed Runs:"), m_missedRuns);
    m_lastResult = TextLabel(this, "LabelLastResult");
    m_lastResult->setToolTip(QStringLiteral("How the item's last tracked run ended, and how many of its runs "
                                            "ended well (exit status 0)."));
    form->addRow(QStringLiteral("Last Result:"), m_lastResult);
}

void SelectedItemPanel::showItem(const SelectedItemInfo& info) {
    // Every field is replaced, so nothing of the previously selected item is left.
    m_recNo->setText(q(info.recNo));
    m_author->setText(q(info.author));
    m_command->setText(q(info.command));
    m_description = info.description;
    m_descriptionView->setPlainText(q(info.description));
    m_preConditions->setText(q(info.preConditions));
    m_missedRuns->setText(q(info.missedRuns));
    m_lastResult->setText(q(info.lastResult));
    // The zoom state comes from info rather than from the text, so an item can have text and still
    // keep Zoom disabled.
    m_zoomButton->setEnabled(info.zoomEnabled);
}

void SelectedItemPanel::clear() {
    // Only the first fields are emptied and Pre-Conditions is reset to "No". Missed runs, last
    // result, the stored description and the Zoom button keep what showItem last set.
    m_recNo->clear();
    m_author->clear();
    m_command->clear();
    m_descriptionView->clear();
    m_preConditions->setText(QStringLiteral("No"));
}

} // namespace kelvane::ui
