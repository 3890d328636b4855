/*
 * Holds text in a read-only, unwrapped, fixed-pitch view that can copy all of it or print it,
 * either from a preview or from a print dialog. One file-wide printer pointer, set by
 * setPrinterForTests, is shared by both print paths. While it is set, either path prints at once
 * to that printer and opens no window.
 */
#include "ReportTextView.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

namespace kelvane::ui {

namespace {

// Never deleted here; the caller must keep the printer alive for as long as it is set.
QPrinter* g_testPrinter = nullptr;

// A printer set for tests takes the text at once; false when there is none.
bool printedForTests(QTextDocument* document, const QString& jobName) {
    if (!g_testPrinter)
        return false;
    g_testPrinter->setDocName(jobName);
    document->print(g_testPrinter);
    return true;
}

} // namespace

ReportTextView::ReportTextView(const QString& text, QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    setFont(font);
    setPlainText(text);
}

void ReportTextView::copyAll() {
    // The selection stays in place after the copy, so the whole text remains highlighted.
    selectAll();
    copy();
}

void ReportTextView::printWithPreview(const QString& jobName, const QString& title) {
    if (printedForTests(document(), jobName))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(title);
    // The document is printed as it stands at the moment the preview asks for pages.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { document()->print(p); });
    preview.exec();
}

void ReportTextView::printWithDialog(const QString& jobName, const QString& title) {
    if (printedForTests(document(), jobName))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(title);
    // A cancelled dialog prints nothing.
    if (dialog.exec() == QDialog::Accepted)
        document()->print(&printer);
}

void ReportTextView::setPrinterForTests(QPrinter* printer) {
    g_testPrinter = printer;
}

} // namespace kelvane::ui
