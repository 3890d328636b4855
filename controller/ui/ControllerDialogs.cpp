/*
 * Builds the two modal dialogs the controller shows on a desktop. The confirmation dialog ends its
 * exec() with a numeric Choice that DesktopPrompts::confirmLaunch compares against No. The
 * change-report dialog hands the report to a ReportTextView, and its Copy and Print buttons act on
 * that view. Every widget a caller may need gets an object name, so it can be found with
 * findChild.
 */
#include "ControllerDialogs.h"

#include "ControllerRun.h"
#include "ReportTextView.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvane::controller::ui {

using kelvane::ui::ReportTextView;

ConfirmLaunchDialog::ConfirmLaunchDialog(const QString& title, const QString& command, const QString& description,
                                         QWidget* parent)
    : QDialog(parent) {
    // The dialog is modal and stays on top, so a run waiting for an answer is hard to miss behind
    // other windows.
    setWindowTitle(QStringLiteral("Request To Confirm Running Scheduled Item"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("TFormConfirmLaunch"));

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("It is now time for Kelvane to run the following item:"), this);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("QLabel { color: #000080; font-weight: bold; }"));
    layout->addWidget(heading);
    // Plain caption above the form; the item's fields follow in read-only boxes so they can be
    // selected but not edited.
    layout->addWidget(new QLabel(QStringLiteral("Item Information"), this));

    auto* form = new QFormLayout;
    auto* titleBox = new QLineEdit(title, this);
    titleBox->setReadOnly(true);
    titleBox->setObjectName(QStringLiteral("title"));
    auto* commandBox = new QLineEdit(command, this);
    commandBox->setReadOnly(true);
    commandBox->setObjectName(QStringLiteral("command"));
    // The description is multi-line, so it gets a text edit rather than a single-line box.
    auto* descriptionBox = new QPlainTextEdit(description, this);
    descriptionBox->setReadOnly(true);
    descriptionBox->setObjectName(QStringLiteral("description"));
    form->addRow(QStringLiteral("Title:"), titleBox);
    form->addRow(QStringLiteral("Command To Run:"), commandBox);
    form->addRow(QStringLiteral("Description:"), descriptionBox);
    layout->addLayout(form);

    // The ampersands give Alt+Y and Alt+N as keyboard shortcuts.
    auto* yes = new QPushButton(QStringLiteral("&Yes, Continue To Run The Above Scheduled Item"), this);
    auto* no = new QPushButton(QStringLiteral("&No, Do Not Continue To Run The Above Scheduled Item"), this);
    yes->setObjectName(QStringLiteral("yes"));
    no->setObjectName(QStringLiteral("no"));
    // Enter picks Yes, matching the rule that anything but an explicit No lets the run go ahead.
    yes->setDefault(true);
    layout->addWidget(yes);
    layout->addWidget(no);
    // done() ends exec() with 6 for Yes or 7 for No; closing from the title bar gives Rejected (0)
    // instead, which the caller also treats as Yes.
    connect(yes, &QPushButton::clicked, this, [this] { done(Yes); });
    connect(no, &QPushButton::clicked, this, [this] { done(No); });
    // Fixed starting size; the layouts still let the user resize it.
    resize(520, 360);
}

// Shows a finished report of changed monitored files. OK only accepts; nothing is returned to the
// caller beyond the dialog closing.
FilesMonitoredChangeDialog::FilesMonitoredChangeDialog(const QString& reportText, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Kelvane Notice Of Monitored Files That Have Changed"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("TFormFilesMonitoredChange"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("You may perform one of the following:"), this));
    layout->addWidget(
        new QLabel(QStringLiteral("1)  Press the copy button to place the information into the clipboard"), this));
    layout->addWidget(new QLabel(QStringLiteral("2)  Press the print button to print the information."), this));

    // The view owns the text; copying, printing and reportText() all go through it.
    m_text = new ReportTextView(reportText, this);
    layout->addWidget(m_text);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* copy = new QPushButton(QStringLiteral("Copy"), this);
    auto* print = new QPushButton(QStringLiteral("Print"), this);
    ok->setObjectName(QStringLiteral("ok"));
    copy->setObjectName(QStringLiteral("copy"));
    print->setObjectName(QStringLiteral("print"));
    // The stretch pushes the three buttons to the right edge.
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(copy);
    buttons->addWidget(print);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(copy, &QPushButton::clicked, this, &FilesMonitoredChangeDialog::copyReport);
    connect(print, &QPushButton::clicked, this, &FilesMonitoredChangeDialog::printReport);
    resize(640, 420);
}

// Reads back whatever the view holds now, not the constructor argument.
QString FilesMonitoredChangeDialog::reportText() const {
    return m_text->toPlainText();
}

void FilesMonitoredChangeDialog::copyReport() {
    m_text->copyAll();
}

void FilesMonitoredChangeDialog::printReport() {
    // The job title comes from ChangeReportPrintTitle.
    m_text->printWithDialog(QString::fromStdString(ChangeReportPrintTitle()), QStringLiteral("Print"));
}

} // namespace kelvane::controller::ui
