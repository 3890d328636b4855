/*
 * Lists kelvane's operation records, one row for each start and end, in a read-only grid, and
 * prints them through a print preview. The constructor reads the records once into m_rows. Both
 * the grid and the printed HTML are built from that copy, so a print shows what was loaded when
 * the dialog opened, not a fresh read. reportHtml is static and takes the rows as an argument, so
 * it can be built without a dialog.
 */
#include "OperationInformationDialog.h"

#include "shell/ui/HelpWindow.h"
#include "shell/ui/PlainText.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace kelvane::ui {

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

OperationInformationDialog::OperationInformationDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Kelvane Operation Information"));
    // Any std::exception leaves m_rows empty, which gives a grid with its headings and no rows.
    try {
        m_rows = ReadOperationRecords();
    } catch (const std::exception&) {
        // an unreadable table shows an empty grid
    }
    auto* layout = new QVBoxLayout(this);
    // There are seven columns: five visible text columns, then the two raw timestamps in columns 5
    // and 6.
    m_grid = new QTableWidget(static_cast<int>(m_rows.size()), 7, this);
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Kelvane Startup Date And Time"), QStringLiteral("Kelvane Shutdown Date And Time"),
         QStringLiteral("Total Time Running"), QStringLiteral("Account Or User Name"),
         QStringLiteral("Domain Or Computer Name"), QStringLiteral("ON_DT"), QStringLiteral("OFF_DT")});
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    m_grid->setFont(mono);
    QFont heading(QStringLiteral("Arial"));
    heading.setStyleHint(QFont::SansSerif);
    heading.setBold(true);
    m_grid->horizontalHeader()->setFont(heading);
    // The fixed 35-pixel heading row with word wrap lets long headings such as "Kelvane Startup
    // Date And Time" break onto two lines within their column widths.
    m_grid->horizontalHeader()->setFixedHeight(35);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter) | Qt::Alignment(Qt::TextWordWrap));
    // Widths are set only for the five visible columns; the two hidden ones keep Qt's default
    // width.
    const int widths[] = {177, 177, 180, 170, 170};
    for (int c = 0; c < 5; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_grid->setColumnHidden(5, true);
    m_grid->setColumnHidden(6, true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->verticalHeader()->hide();
    // Grid row r shows m_rows[r], in the order the records were read.
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
        const auto& row = m_rows[r];
        // The hidden cells hold on and off as fixed-point numbers with ten decimals, rather than
        // QString::number's default six significant digits.
        const QString cells[] = {q(row.onText),
                                 q(row.offText),
                                 q(row.elapsed),
                                 q(row.account),
                                 q(row.domain),
                                 QString::number(row.on, 'f', 10),
                                 QString::number(row.off, 'f', 10)};
        for (int c = 0; c < 7; ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    layout->addWidget(m_grid);

    auto* buttons = new QDialogButtonBox(this);
    auto* print = buttons->addButton(QStringLiteral("Print"), QDialogButtonBox::ActionRole);
    // Close is a reject-role button, so it reaches reject through the rejected signal below; Help
    // emits helpRequested instead.
    buttons->addButton(QDialogButtonBox::Close);
    buttons->addButton(QDialogButtonBox::Help);
    connect(print, &QPushButton::clicked, this, &OperationInformationDialog::printPreview);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { showHelp(QStringLiteral("Kelvane_Operation_Information"), this); });
    layout->addWidget(buttons);
    resize(920, 460);
}

QString OperationInformationDialog::reportHtml(const std::vector<OperationRecord>& rows) {
    QString html = QStringLiteral("<h2>Kelvane Operation Information</h2><table border=\"1\" cellspacing=\"0\" "
                                  "cellpadding=\"3\"><tr><th>Startup Date And Time</th><th>Shutdown Date And "
                                  "Time</th><th>Elapsed Time</th><th>Account Or User</th><th>Dommain Or Computer "
                                  "Name</th></tr>");
    // Only the five text fields are printed; the raw on and off values stay out of the report.
    for (const auto& row : rows) {
        html += QStringLiteral("<tr>");
        for (const auto& cell : {row.onText, row.offText, row.elapsed, row.account, row.domain})
            html += QStringLiteral("<td>") + HtmlOfText(q(cell)) + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

void OperationInformationDialog::printPreview() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Kelvane Operation Information"));
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("Kelvane Operation Information"));
    // The preview calls this whenever it needs pages, for example on first display, after a page
    // setup change, or when printing. Each call rebuilds the document from m_rows.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
        QTextDocument document;
        document.setHtml(reportHtml(m_rows));
        document.print(p);
    });
    preview.exec();
}

} // namespace kelvane::ui
