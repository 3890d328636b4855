/*
 * Shows a report's text in a modal dialog with Print, Copy To Clipboard and Cancel buttons. The
 * ReportTextView that holds the text does all the printing and copying. ShowGeneralReport builds
 * the report first and opens the window only when that succeeds, so the window itself never reads
 * a file.
 */
#include "GeneralReportWindow.h"

#include "ReportTextView.h"
#include "logs/GeneralReport.h"
#include "shell/ui/MessageBoxes.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvane::ui {

namespace {

// Auto-default is turned off so that pressing Enter in the dialog does not click whichever of
// these buttons has focus.
QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

GeneralReportWindow::GeneralReportWindow(const QString& reportText, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("General Report Of Scheduled Items"));
    setObjectName(QStringLiteral("GeneralReportWindow"));
    auto* layout = new QVBoxLayout(this);

    // The file ends its lines CR LF; the text area and the clipboard take line feeds.
    QString text = reportText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_text = new ReportTextView(text, this);
    m_text->setObjectName(QStringLiteral("ReportText"));
    layout->addWidget(m_text);

    auto* buttons = new QHBoxLayout;
    auto* print = button(QStringLiteral("Print"), "ButtonPrint", this);
    auto* copy = button(QStringLiteral("Copy To Clipboard"), "ButtonCopy", this);
    auto* cancel = button(QStringLiteral("Cancel"), "ButtonCancel", this);
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(copy);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Printing goes through a print preview; when a test printer is set, ReportTextView prints
    // straight to it and opens no window.
    connect(print, &QPushButton::clicked, this, [this] {
        m_text->printWithPreview(QStringLiteral("General REport Of Scheduled Items"),
                                 QStringLiteral("General Report Of Scheduled Items"));
    });
    // Copy is wired straight to the view, so it copies the line-feed text shown, not the CR LF
    // text passed in.
    connect(copy, &QPushButton::clicked, m_text, &ReportTextView::copyAll);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 560);
}

// Returns the text as the view holds it, which means after the CR LF conversion.
QString GeneralReportWindow::reportText() const {
    return m_text->toPlainText();
}

void ShowGeneralReport(std::int32_t recNo, QWidget* parent) {
    GeneralReport report;
    try {
        // Any std::exception from building the report ends here in an information box with its
        // message, and no window is opened.
        report = WriteGeneralReport(recNo);
    } catch (const std::exception& e) {
        MessageBoxes::information(parent, QString::fromStdString(e.what()));
        return;
    }
    // The window is modal and lives on this stack frame, so it is destroyed as soon as exec
    // returns.
    GeneralReportWindow window(QString::fromStdString(report.text), parent);
    window.exec();
}

} // namespace kelvane::ui
