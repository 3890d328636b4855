#include "RunLogHistoryDialog.h"

#include "logs/ListExport.h"
#include "logs/ui/ExportDefinitionDialog.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/MessageBoxes.h"

#include <QClipboard>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace kelvane::ui {

namespace {

QPrinter* g_testPrinter = nullptr;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QString html(const std::string& s) {
    return q(s).toHtmlEscaped();
}

const char* const kReportHint = "Press this button to generate a\nreport listing of the above log.\nInitially the "
                                "report will be displayed\non your screen.  You can print it from\nthere.";

} // namespace

RunLogHistoryDialog::RunLogHistoryDialog(std::int32_t recNo, QWidget* parent) : QDialog(parent), m_recNo(recNo) {
    setObjectName(QStringLiteral("TFormRunLog1"));
    setWindowTitle(QStringLiteral("Run Log History"));
    auto* layout = new QVBoxLayout(this);

    auto* settings = new QGroupBox(QStringLiteral("Current Settings For Scheduled Item"), this);
    auto* form = new QFormLayout(settings);
    const char* const names[] = {"EditTitle",   "EditCommand",  "EditFileModified",
                                 "EditVersion", "EditFileSize", "EditPropertiesChanged"};
    const auto values = RunLogItemSettings(recNo);
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto* edit = new QLineEdit(q(values[i].second), settings);
        edit->setObjectName(QString::fromLatin1(names[i]));
        edit->setReadOnly(true);
        form->addRow(q(values[i].first), edit);
    }
    m_title = values.empty() ? std::string() : values.front().second;
    layout->addWidget(settings);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("Tabs"));
    for (RunLogPage page : {RunLogPage::Attempted, RunLogPage::Avoided}) {
        auto* grid = new QTableWidget(m_tabs);
        grid->setObjectName(page == RunLogPage::Attempted ? QStringLiteral("GridAttempted")
                                                          : QStringLiteral("GridAvoided"));
        m_grids[index(page)] = grid;
        m_tabs->addTab(grid, q(RunLogPageCaption(page)));
    }
    layout->addWidget(m_tabs, 1);

    // The pages are filled in this order, each telling what went wrong before the next.
    const auto attempted = FillInvocationsAttempted(recNo);
    if (attempted)
        MessageBoxes::information(this, q(*attempted));
    loadGrid(RunLogPage::Attempted);
    const auto avoided = FillInvocationsAvoided(recNo);
    if (avoided)
        MessageBoxes::information(this, q(*avoided));
    loadGrid(RunLogPage::Avoided);

    auto* buttons = new QHBoxLayout;
    for (RunLogPage page : {RunLogPage::Attempted, RunLogPage::Avoided}) {
        auto* report = new QPushButton(QStringLiteral("Formatted Report (View/Print)"), this);
        report->setObjectName(page == RunLogPage::Attempted ? QStringLiteral("ButtonReportAttempted")
                                                            : QStringLiteral("ButtonReportAvoided"));
        report->setToolTip(QString::fromLatin1(kReportHint));
        connect(report, &QPushButton::clicked, this, [this, page] { previewReport(page); });
        m_reportButtons[index(page)] = report;
        buttons->addWidget(report);
    }
    auto* exportButton = new QPushButton(QStringLiteral("Export"), this);
    exportButton->setObjectName(QStringLiteral("ButtonExport"));
    exportButton->setToolTip(QStringLiteral("Press this button to export the\nlog information into a FoxPro file,\n"
                                            "plain text file, or the Windows clipboard\nfor copy and paste actions "
                                            "into another\napplication."));
    connect(exportButton, &QPushButton::clicked, this, &RunLogHistoryDialog::exportPage);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("ButtonClose"));
    close->setToolTip(QStringLiteral("Press this button to exit this window."));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("ButtonHelp"));
    help->setToolTip(QStringLiteral("Press this button to view online help\nabout using this window."));
    connect(help, &QPushButton::clicked, this,
            [this] { showHelp(QStringLiteral("Log_Records_Of_Scheduled_Runs"), this); });
    buttons->addWidget(exportButton);
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(help);
    layout->addLayout(buttons);

    connect(m_tabs, &QTabWidget::currentChanged, this, &RunLogHistoryDialog::pageChanged);
    m_tabs->setCurrentIndex(0);
    pageChanged();
    resize(1000, 620);
}

RunLogPage RunLogHistoryDialog::currentPage() const {
    return m_tabs->currentIndex() == 1 ? RunLogPage::Avoided : RunLogPage::Attempted;
}

void RunLogHistoryDialog::loadGrid(RunLogPage page) {
    QTableWidget* grid = m_grids[index(page)];
    const auto& columns = RunLogColumns(page);
    RunLogRows rows;
    try {
        rows = ReadRunLogTable(page, RunLogViewPath(page));
    } catch (const std::exception& e) {
        MessageBoxes::information(this, q(e.what()));
    }
    grid->setColumnCount(static_cast<int>(columns.size()));
    grid->setRowCount(static_cast<int>(rows.size()));
    QStringList headings;
    for (const auto& c : columns)
        headings << QString::fromLatin1(c.heading);
    grid->setHorizontalHeaderLabels(headings);
    for (int c = 0; c < static_cast<int>(columns.size()); ++c)
        if (columns[c].gridWidth > 0)
            grid->setColumnWidth(c, columns[c].gridWidth);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < static_cast<int>(columns.size()); ++c)
            grid->setItem(r, c, new QTableWidgetItem(q(rows[r][c])));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    // The avoided page's taller heading row gives its long headings two lines.
    grid->horizontalHeader()->setFixedHeight(page == RunLogPage::Attempted ? 27 : 41);
    grid->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter) | Qt::Alignment(Qt::TextWordWrap));
}

void RunLogHistoryDialog::pageChanged() {
    const RunLogPage page = currentPage();
    m_reportButtons[index(RunLogPage::Attempted)]->setVisible(page == RunLogPage::Attempted);
    m_reportButtons[index(RunLogPage::Avoided)]->setVisible(page == RunLogPage::Avoided);
}

QString RunLogHistoryDialog::reportHtml(const RunLogReport& report) {
    QString text = QStringLiteral("<h3>") + html(report.heading) + QStringLiteral("</h3><p><b>Title:</b> ") +
                   html(report.title) + QStringLiteral("<br/><b>Report Date:</b> ") + html(report.reportDate) +
                   QStringLiteral("</p><hr/>");
    for (const auto& block : report.blocks) {
        text += QStringLiteral("<p>");
        for (const auto& line : block) {
            for (const auto& piece : line) {
                if (piece.label)
                    text += QStringLiteral("<b>") + html(piece.text) + QStringLiteral("</b> ");
                else
                    text += html(piece.text) + QStringLiteral("&nbsp;&nbsp; ");
            }
            text += QStringLiteral("<br/>");
        }
        text += QStringLiteral("</p><hr/>");
    }
    return text;
}

void RunLogHistoryDialog::setPrinterForTests(QPrinter* printer) {
    g_testPrinter = printer;
}

void RunLogHistoryDialog::previewReport(RunLogPage page) {
    RunLogReport report;
    try {
        report = BuildRunLogReport(page, ReadRunLogTable(page, RunLogViewPath(page)), m_title, Now());
    } catch (const std::exception& e) {
        MessageBoxes::information(this, q(e.what()));
        return;
    }
    QPrinter own(QPrinter::HighResolution);
    QPrinter* printer = g_testPrinter ? g_testPrinter : &own;
    printer->setPageSize(QPageSize(QPageSize::Letter));
    printer->setDocName(q(report.description));
    QPrintPreviewDialog preview(printer, this);
    preview.setObjectName(QStringLiteral("ReportPreview"));
    preview.setWindowTitle(q(report.heading));
    const QString content = reportHtml(report);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&content](QPrinter* p) {
        QTextDocument document;
        document.setHtml(content);
        document.print(p);
    });
    preview.exec();
}

void RunLogHistoryDialog::exportPage() {
    const RunLogPage page = currentPage();
    TExportInfo request;
    request.caption = RunLogExportCaption(page);
    request.offerTable = request.offerText = request.offerClipboard = true;
    ShowExportDefinition(request, this);
    const RunLogExportOutcome outcome = ExportRunLog(page, request);
    if (outcome.toClipboard)
        QGuiApplication::clipboard()->setText(q(outcome.clipboardText));
    if (!outcome.message.empty())
        MessageBoxes::information(this, q(outcome.message));
}

void ShowRunLogHistory(std::int32_t recNo, QWidget* parent) {
    CreateRunLogViewTables();
    {
        RunLogHistoryDialog dialog(recNo, parent);
        dialog.exec();
    }
    DeleteRunLogViewTables();
}

} // namespace kelvane::ui
