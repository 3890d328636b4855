#pragma once

#include <QDialog>
#include <QString>

namespace kelvane::ui {
class ReportTextView;
}

namespace kelvane::controller::ui {

// TFormConfirmLaunch: asks whether the item may run now. Closing it with the window button counts as Yes.
class ConfirmLaunchDialog : public QDialog {
    Q_OBJECT
public:
    enum Choice { Yes = 6, No = 7 }; // the dialog's results; closing it otherwise gives Rejected
    ConfirmLaunchDialog(const QString& title, const QString& command, const QString& description,
                        QWidget* parent = nullptr);
};

// TFormFilesMonitoredChange: the report of monitored files that have changed, with Copy and Print.
class FilesMonitoredChangeDialog : public QDialog {
    Q_OBJECT
public:
    explicit FilesMonitoredChangeDialog(const QString& reportText, QWidget* parent = nullptr);
    QString reportText() const;
    // Puts the whole report on the clipboard.
    void copyReport();
    // Prints the report as a job titled with the notice and the current date-time; the user chooses the
    // printer (or a PDF file) unless a printer was set for tests (ReportTextView::setPrinterForTests).
    void printReport();

private:
    kelvane::ui::ReportTextView* m_text = nullptr;
};

} // namespace kelvane::controller::ui
