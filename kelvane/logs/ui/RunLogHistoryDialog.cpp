/*
 * Shows one item's run log history: its current settings in read-only fields, then two tab pages,
 * Attempted and Avoided, each a grid loaded from its view table. The constructor fills each view
 * table through the logs layer, loads its grid, then wires the report, output, export, close and
 * help buttons. The attempted page adds a Result column and keeps a parallel list of launch names,
 * m_launches, which showOutput looks up by the selected row. Reports are rebuilt from the view
 * table on each press and laid out as HTML in a print preview. ShowRunLogHistory wraps the dialog
 * between creating and deleting the view tables.
 */
#include "RunLogHistoryDialog.h"

#include "logs/ListExport.h"
#include "logs/ui/ExportDefinitionDialog.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/MessageBoxes.h"
#include "shell/ui/PlainText.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace kelvane::ui {

namespace {

// Never deleted here; while it is set, previewReport lays out on it instead of on a printer of its
// own.
QPrinter* g_testPrinter = nullptr;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A value of the logs (a title, a command, a folder) as it stands, blanks kept.
QString html(const std::string& s) {
    return HtmlOfText(q(s));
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
    // Each entry is a caption and value pair: the caption becomes the form label and the value the
    // read-only text.
    const auto values = RunLogItemSettings(recNo);
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto* edit = new QLineEdit(q(values[i].second), settings);
        edit->setObjectName(QString::fromLatin1(names[i]));
        edit->setReadOnly(true);
        form->addRow(q(values[i].first), edit);
    }
    // The first setting's value is kept as the title printed in the formatted reports; with no
    // settings it stays empty.
    m_title = values.empty() ? std::string() : values.front().second;
    layout->addWidget(settings);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("Tabs"));
    // index maps Attempted to 0 and Avoided to 1, so m_grids, m_reportButtons and the tab order
    // line up: tab 0 is Attempted and tab 1 is Avoided, as currentPage expects.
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
    // A message from filling the view table is shown, but the grid is still loaded from whatever
    // the table holds.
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
        // page is captured by value, so each button keeps its own page after the loop ends.
        connect(report, &QPushButton::clicked, this, [this, page] { previewReport(page); });
        m_reportButtons[index(page)] = report;
        buttons->addWidget(report);
    }
    m_outputButton = new QPushButton(QStringLiteral("Show Output"), this);
    m_outputButton->setObjectName(QStringLiteral("ButtonShowOutput"));
    m_outputButton->setToolTip(QStringLiteral("Press this button to see what the selected\nlaunch wrote to its "
                                              "standard output\nand error (its last 64 KiB)."));
    // The button stays disabled until a row of the attempted grid is selected.
    m_outputButton->setEnabled(false);
    connect(m_outputButton, &QPushButton::clicked, this, &RunLogHistoryDialog::showOutput);
    buttons->addWidget(m_outputButton);
    QTableWidget* attemptedGrid = grid(RunLogPage::Attempted);
    connect(attemptedGrid, &QTableWidget::itemSelectionChanged, this,
            [this, attemptedGrid] { m_outputButton->setEnabled(!attemptedGrid->selectedItems().isEmpty()); });
    // A double-click goes through the same selection and row checks as the button.
    connect(attemptedGrid, &QTableWidget::cellDoubleClicked, this, [this] { showOutput(); });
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
    // The first tab added has already become current, so setting index 0 emits no currentChanged;
    // pageChanged is called directly to set which buttons are visible.
    m_tabs->setCurrentIndex(0);
    pageChanged();
    resize(1000, 620);
}

RunLogPage RunLogHistoryDialog::currentPage() const {
    // Any index other than 1 counts as the Attempted page.
    return m_tabs->currentIndex() == 1 ? RunLogPage::Avoided : RunLogPage::Attempted;
}

void RunLogHistoryDialog::loadGrid(RunLogPage page) {
    QTableWidget* grid = m_grids[index(page)];
    const auto& columns = RunLogColumns(page);
    RunLogRows rows;
    try {
        // A read failure is reported and leaves rows empty, so the grid gets its headings but no
        // rows.
        rows = ReadRunLogTable(page, RunLogViewPath(page));
    } catch (const std::exception& e) {
        MessageBoxes::information(this, q(e.what()));
    }
    // How each launch ended is kept beside the log, not in its view table: the attempted page shows it as a
    // column of its own.
    const bool attempted = page == RunLogPage::Attempted;
    std::vector<AttemptedResult> results;
    if (attempted) {
        try {
            // Results that cannot be read leave the Result column blank and m_launches empty, so
            // showOutput then reports that no output was kept.
            results = AttemptedResults(m_recNo);
        } catch (const std::exception&) {
        }
        // m_launches is rebuilt only for the attempted page, in the order of results, so entry r
        // belongs to grid row r.
        m_launches.clear();
        for (const auto& r : results)
            m_launches.push_back(r.launch);
    }
    const int extra = attempted ? 1 : 0;
    // Maps a view-table column to its grid column. With kResultColumn 2, view columns 0 and 1 stay
    // put, view column 2 goes to grid column 3 and column 5 to 6, which leaves grid column 2 for
    // Result. On the avoided page every column maps to itself.
    auto gridColumn = [&](int c) { return attempted && c >= kResultColumn ? c + 1 : c; };
    grid->setColumnCount(static_cast<int>(columns.size()) + extra);
    grid->setRowCount(static_cast<int>(rows.size()));
    QStringList headings;
    for (const auto& c : columns)
        headings << QString::fromLatin1(c.heading);
    // The Result heading is inserted at the same place as its cells, so each heading stays above
    // its own column.
    if (attempted)
        headings.insert(kResultColumn, QStringLiteral("Result"));
    grid->setHorizontalHeaderLabels(headings);
    for (int c = 0; c < static_cast<int>(columns.size()); ++c)
        if (columns[c].gridWidth > 0)
            grid->setColumnWidth(gridColumn(c), columns[c].gridWidth);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < static_cast<int>(columns.size()); ++c)
            grid->setItem(r, gridColumn(c), new QTableWidgetItem(q(rows[r][c])));
        // Results are matched to rows by position; a row past the end of results gets an empty
        // Result cell.
        if (attempted)
            grid->setItem(
                r, kResultColumn,
                new QTableWidgetItem(r < static_cast<int>(results.size()) ? q(results[r].status) : QString()));
    }
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A launch is chosen to see its output; the avoided page has nothing to choose.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(attempted ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
    // The avoided page's taller heading row gives its long headings two lines.
    grid->horizontalHeader()->setFixedHeight(page == RunLogPage::Attempted ? 27 : 41);
    grid->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter) | Qt::Alignment(Qt::TextWordWrap));
}

void RunLogHistoryDialog::showOutput() {
    QTableWidget* attempted = grid(RunLogPage::Attempted);
    const int row = attempted->currentRow();
    // currentRow can still be set while nothing is selected, so both are checked before any launch
    // is looked up.
    if (row < 0 || attempted->selectedItems().isEmpty())
        return;
    std::optional<std::string> output;
    try {
        // A row with no matching launch name leaves output empty, which leads to the "No output
        // was kept" box below.
        if (static_cast<std::size_t>(row) < m_launches.size())
            output = AttemptedOutput(m_recNo, m_launches[static_cast<std::size_t>(row)]);
    } catch (const std::exception& e) {
        MessageBoxes::information(this, q(e.what()));
        return;
    }
    if (!output) {
        MessageBoxes::information(this, QStringLiteral("No output was kept for this launch: it was not tracked, or "
                                                       "it was logged before Kelvane kept the output of runs."));
        return;
    }
    QDialog viewer(this);
    viewer.setObjectName(QStringLiteral("LaunchOutput"));
    // Column 0 comes before kResultColumn, so it holds the first view-table column, unmoved.
    viewer.setWindowTitle(QStringLiteral("Output Of The Launch At ") + attempted->item(row, 0)->text());
    auto* layout = new QVBoxLayout(&viewer);
    auto* text = new QPlainTextEdit(&viewer);
    text->setObjectName(QStringLiteral("OutputText"));
    text->setReadOnly(true);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The output is read as UTF-8. An empty output still opens the viewer, with a note that tells
    // it apart from having no output at all.
    text->setPlainText(output->empty() ? QStringLiteral("(The launch wrote nothing.)") : QString::fromUtf8(*output));
    layout->addWidget(text);
    auto* close = new QPushButton(QStringLiteral("Close"), &viewer);
    close->setObjectName(QStringLiteral("ButtonCloseOutput"));
    connect(close, &QPushButton::clicked, &viewer, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    viewer.resize(760, 480);
    viewer.exec();
}

void RunLogHistoryDialog::pageChanged() {
    const RunLogPage page = currentPage();
    // Only the current page's report button is shown, and the output button is shown only on the
    // attempted page.
    m_reportButtons[index(RunLogPage::Attempted)]->setVisible(page == RunLogPage::Attempted);
    m_reportButtons[index(RunLogPage::Avoided)]->setVisible(page == RunLogPage::Avoided);
    m_outputButton->setVisible(page == RunLogPage::Attempted);
}

QString RunLogHistoryDialog::reportHtml(const RunLogReport& report) {
    // The heading and the labels are escaped with toHtmlEscaped, while values go through html so
    // that their blanks survive.
    QString text = QStringLiteral("<h3>") + q(report.heading).toHtmlEscaped() +
                   QStringLiteral("</h3><p><b>Title:</b> ") + html(report.title) +
                   QStringLiteral("<br/><b>Report Date:</b> ") + html(report.reportDate) + QStringLiteral("</p><hr/>");
    // Each block becomes one paragraph followed by a rule; each of its lines ends with a break,
    // and the pieces of a line run in order.
    for (const auto& block : report.blocks) {
        text += QStringLiteral("<p>");
        for (const auto& line : block) {
            for (const auto& piece : line) {
                if (piece.label)
                    text += QStringLiteral("<b>") + q(piece.text).toHtmlEscaped() + QStringLiteral("</b> ");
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
        // The view table is read again, so the report shows what the table holds now, dated by
        // Now().
        report = BuildRunLogReport(page, ReadRunLogTable(page, RunLogViewPath(page)), m_title, Now());
    } catch (const std::exception& e) {
        MessageBoxes::information(this, q(e.what()));
        return;
    }
    QPrinter own(QPrinter::HighResolution);
    // own is still constructed when a test printer is set, but it goes unused.
    QPrinter* printer = g_testPrinter ? g_testPrinter : &own;
    // The Letter page size and the document name are set on whichever printer is used, including a
    // test printer.
    printer->setPageSize(QPageSize(QPageSize::Letter));
    printer->setDocName(q(report.description));
    QPrintPreviewDialog preview(printer, this);
    preview.setObjectName(QStringLiteral("ReportPreview"));
    preview.setWindowTitle(q(report.heading));
    const QString content = reportHtml(report);
    // content is captured by reference, which works because exec blocks until the preview closes,
    // while content is still in scope.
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
    // The export runs after the definition dialog returns, using whatever the request holds at
    // that point.
    const RunLogExportOutcome outcome = ExportRunLog(page, request);
    if (outcome.toClipboard)
        QGuiApplication::clipboard()->setText(q(outcome.clipboardText));
    if (!outcome.message.empty())
        MessageBoxes::information(this, q(outcome.message));
}

void ShowRunLogHistory(std::int32_t recNo, QWidget* parent) {
    CreateRunLogViewTables();
    {
        // The dialog sits in its own scope so that it is destroyed before the view tables are
        // deleted.
        RunLogHistoryDialog dialog(recNo, parent);
        dialog.exec();
    }
    DeleteRunLogViewTables();
}

} // namespace kelvane::ui
