/*
 * Implements the two ways the controller talks to its user. DesktopPrompts blocks on modal message
 * boxes and dialogs until they close or time out. HeadlessPrompts writes each notice as one stderr
 * line prefixed with the caption, and turns confirmation and change reports into such lines.
 */
#include "ControllerPrompts.h"

#include "ControllerDialogs.h"
#include "PlainText.h"

#include <QMessageBox>
#include <QTimer>
#include <cstdio>

namespace kelvane::controller::ui {

using kelvane::ui::ShowAsText;

void DesktopPrompts::information(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Kelvane"), text, QMessageBox::Ok, parent);
    ShowAsText(box); // titles and paths are shown as they are
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

void DesktopPrompts::timedNotice(QWidget* parent, const QString& text, int seconds) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kelvane"), text, QMessageBox::Ok, parent);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setInformativeText(QStringLiteral("This notice closes by itself in %1 seconds.").arg(seconds));
    ShowAsText(box);
    // The box is the timer's context object, so if the user closes it first the pending accept is
    // dropped with it.
    QTimer::singleShot(seconds * 1000, &box, &QMessageBox::accept);
    box.exec();
}

bool DesktopPrompts::confirmLaunch(QWidget* parent, const QString& title, const QString& command,
                                   const QString& description) {
    ConfirmLaunchDialog dialog(title, command, description, parent);
    dialog.raise();
    dialog.activateWindow();
    // Only an explicit No stops the run; Yes and a title-bar close (Rejected) both return true.
    return dialog.exec() != ConfirmLaunchDialog::No;
}

void DesktopPrompts::changeReport(QWidget* parent, const QString& reportText) {
    FilesMonitoredChangeDialog dialog(reportText, parent);
    dialog.raise();
    dialog.activateWindow();
    dialog.exec();
}

void HeadlessPrompts::information(QWidget*, const QString& text) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(m_caption), qPrintable(text));
}

// The delay is ignored: printing does not wait, so there is nothing to time out.
void HeadlessPrompts::timedNotice(QWidget* parent, const QString& text, int) {
    information(parent, text);
}

bool HeadlessPrompts::confirmLaunch(QWidget* parent, const QString& title, const QString&, const QString&) {
    information(parent, QStringLiteral("The item \"%1\" asks for confirmation, and there is no display to ask on: "
                                       "it was not run.")
                            .arg(title));
    // False makes ControllerWindow::performRun finish without launching the item, as if the user
    // chose No.
    return false;
}

void HeadlessPrompts::changeReport(QWidget* parent, const QString& reportText) {
    // The report text is appended after a heading line, so a multi-line report follows the caption
    // prefix.
    information(parent, QStringLiteral("Monitored files have changed:\n") + reportText);
}

} // namespace kelvane::controller::ui
