#include "ControllerDialogs.h"

#include "ControllerRun.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace kelvane::controller::ui {

namespace {
QPrinter* g_testPrinter = nullptr;
}

ConfirmLaunchDialog::ConfirmLaunchDialog(const QString& title, const QString& command, const QString& description,
                                         QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Request To Confirm Running Scheduled Item"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("TFormConfirmLaunch"));

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("It is now time for Kelvane to run the following item:"), this);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("QLabel { color: #000080; font-weight: bold; }"));
    layout->addWidget(heading);
    layout->addWidget(new QLabel(QStringLiteral("Item Information"), this));

    auto* form = new QFormLayout;
    auto* titleBox = new QLineEdit(title, this);
    titleBox->setReadOnly(true);
    titleBox->setObjectName(QStringLiteral("title"));
    auto* commandBox = new QLineEdit(command, this);
    commandBox->setReadOnly(true);
    commandBox->setObjectName(QStringLiteral("command"));
    auto* descriptionBox = new QPlainTextEdit(description, this);
    descriptionBox->setReadOnly(true);
    descriptionBox->setObjectName(QStringLiteral("description"));
    form->addRow(QStringLiteral("Title:"), titleBox);
    form->addRow(QStringLiteral("Command To Run:"), commandBox);
    form->addRow(QStringLiteral("Description:"), descriptionBox);
    layout->addLayout(form);

    auto* yes = new QPushButton(QStringLiteral("&Yes, Continue To Run The Above Scheduled Item"), this);
    auto* no = new QPushButton(QStringLiteral("&No, Do Not Continue To Run The Above Scheduled Item"), this);
    yes->setObjectName(QStringLiteral("yes"));
    no->setObjectName(QStringLiteral("no"));
    yes->setDefault(true);
    layout->addWidget(yes);
    layout->addWidget(no);
    connect(yes, &QPushButton::clicked, this, [this] { done(Yes); });
    connect(no, &QPushButton::clicked, this, [this] { done(No); });
    resize(520, 360);
}

FilesMonitoredChangeDialog::FilesMonitoredChangeDialog(const QString& reportText, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Kelvane Notice Of Monitored Files That Have Changed"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("TFormFilesMonitoredChange"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("You may perform one of the following:"), this));
    layout->addWidget(
        new QLabel(QStringLiteral("1)  Press the copy button to place the information into the clipboard"), this));
    layout->addWidget(new QLabel(QStringLiteral("2)  Press the print button to print the information."), this));

    m_text = new QTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QTextEdit::NoWrap);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    m_text->setFont(font);
    m_text->setPlainText(reportText);
    layout->addWidget(m_text);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* copy = new QPushButton(QStringLiteral("Copy"), this);
    auto* print = new QPushButton(QStringLiteral("Print"), this);
    ok->setObjectName(QStringLiteral("ok"));
    copy->setObjectName(QStringLiteral("copy"));
    print->setObjectName(QStringLiteral("print"));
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

QString FilesMonitoredChangeDialog::reportText() const {
    return m_text->toPlainText();
}

void FilesMonitoredChangeDialog::copyReport() {
    m_text->selectAll();
    m_text->copy();
}

void FilesMonitoredChangeDialog::printReport() {
    const QString title = QString::fromStdString(ChangeReportPrintTitle());
    if (g_testPrinter) {
        g_testPrinter->setDocName(title);
        m_text->document()->print(g_testPrinter);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    if (dialog.exec() == QDialog::Accepted)
        m_text->document()->print(&printer);
}

void FilesMonitoredChangeDialog::setPrinterForTests(QPrinter* printer) {
    g_testPrinter = printer;
}

} // namespace kelvane::controller::ui
