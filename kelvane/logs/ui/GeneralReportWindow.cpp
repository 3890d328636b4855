#include "GeneralReportWindow.h"

#include "logs/GeneralReport.h"
#include "shell/ui/MessageBoxes.h"

#include <QHBoxLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace kelvane::ui {

namespace {

QPrinter* g_testPrinter = nullptr;

const QString kPrintJob = QStringLiteral("General REport Of Scheduled Items");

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

    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("ReportText"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QTextEdit::NoWrap);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    m_text->setFont(font);
    // The file ends its lines CR LF; the text area and the clipboard take line feeds.
    QString text = reportText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_text->setPlainText(text);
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
    connect(print, &QPushButton::clicked, this, &GeneralReportWindow::printReport);
    connect(copy, &QPushButton::clicked, this, &GeneralReportWindow::copyToClipboard);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 560);
}

QString GeneralReportWindow::reportText() const {
    return m_text->toPlainText();
}

void GeneralReportWindow::copyToClipboard() {
    m_text->selectAll();
    m_text->copy();
}

void GeneralReportWindow::printReport() {
    if (g_testPrinter) {
        g_testPrinter->setDocName(kPrintJob);
        m_text->document()->print(g_testPrinter);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(kPrintJob);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("General Report Of Scheduled Items"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* p) { m_text->document()->print(p); });
    preview.exec();
}

void GeneralReportWindow::setPrinterForTests(QPrinter* printer) {
    g_testPrinter = printer;
}

void ShowGeneralReport(std::int32_t recNo, QWidget* parent) {
    GeneralReport report;
    try {
        report = WriteGeneralReport(recNo);
    } catch (const std::exception& e) {
        MessageBoxes::information(parent, QString::fromStdString(e.what()));
        return;
    }
    GeneralReportWindow window(QString::fromStdString(report.text), parent);
    window.exec();
}

} // namespace kelvane::ui
