#pragma once

#include <QTextEdit>

class QPrinter;

namespace kelvane::ui {

// A report's text, read-only, in a fixed-pitch font and unwrapped, to copy or print as a whole: the body of the
// general report window and of the controller's notice of changed files.
class ReportTextView : public QTextEdit {
public:
    explicit ReportTextView(const QString& text, QWidget* parent = nullptr);
    // Puts the whole text on the clipboard.
    void copyAll();
    // Prints the text as the job `jobName`, from a print preview titled `title`.
    void printWithPreview(const QString& jobName, const QString& title);
    // Prints the text as the job `jobName` on the printer (or PDF file) the user chooses in a print dialog
    // titled `title`.
    void printWithDialog(const QString& jobName, const QString& title);
    // Printing then goes straight to this printer (a PDF file in tests), without a preview or a dialog.
    static void setPrinterForTests(QPrinter* printer);
};

} // namespace kelvane::ui
