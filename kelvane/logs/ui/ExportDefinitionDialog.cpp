/*
 * A Qt dialog that asks for an export format and, for formats that write delimited text, a
 * delimiter and whether to quote text. On OK it asks for a file name where the format needs one
 * and completes the request. The constructor stores the request as cancelled, so any way of
 * closing other than OK leaves it cancelled. m_formats holds the formats offered for this request
 * in the same order as the format combo box, and chosenFormat maps the box's index back to a
 * format. ShowExportDefinition runs the dialog modally and copies the request back;
 * ExportScheduleList builds a request that offers table and text, exports the rows and shows each
 * resulting message.
 */
#include "ExportDefinitionDialog.h"

#include "shell/ui/FilePickers.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvane::ui {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

ExportDefinitionDialog::ExportDefinitionDialog(const TExportInfo& request, QWidget* parent)
    : QDialog(parent), m_request(CancelledExportRequest(request)), m_formats(OfferedExportFormats(request)) {
    setObjectName(QStringLiteral("ExportDefinitionDialog"));
    setWindowTitle(request.caption.empty() ? QStringLiteral("Data Export Definition") : q(request.caption));
    auto* layout = new QVBoxLayout(this);

    auto* formatGroup = new QGroupBox(QStringLiteral("Export File Format"), this);
    auto* formatLayout = new QVBoxLayout(formatGroup);
    m_format = new QComboBox(formatGroup);
    m_format->setObjectName(QStringLiteral("ComboFormat"));
    // The combo entries follow m_formats, so combo index i stands for m_formats[i].
    for (const auto& entry : m_formats)
        m_format->addItem(q(entry.name));
    formatLayout->addWidget(m_format);
    layout->addWidget(formatGroup);

    m_textOptions = new QGroupBox(QStringLiteral("Options For Delimited Ascii Text Output"), this);
    m_textOptions->setObjectName(QStringLiteral("GroupTextOptions"));
    auto* optionsLayout = new QVBoxLayout(m_textOptions);
    optionsLayout->addWidget(new QLabel(QStringLiteral("Character to use as a delimiter"), m_textOptions));
    m_delimiter = new QComboBox(m_textOptions);
    m_delimiter->setObjectName(QStringLiteral("ComboDelimiter"));
    for (const auto& entry : DelimiterEntries())
        m_delimiter->addItem(q(entry));
    // The delimiter starts at its default entry, and quoting starts checked.
    m_delimiter->setCurrentIndex(kDefaultDelimiterEntry);
    optionsLayout->addWidget(m_delimiter);
    m_quotes = new QCheckBox(QStringLiteral("Output Text With Quotes"), m_textOptions);
    m_quotes->setObjectName(QStringLiteral("CheckQuotes"));
    m_quotes->setChecked(true);
    optionsLayout->addWidget(m_quotes);
    layout->addWidget(m_textOptions);
    layout->addStretch();

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ButtonOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("ButtonHelp"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ExportDefinitionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ExportDefinitionDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { showHelp(QStringLiteral("Exporting_The_Log_Report"), this); });
    layout->addWidget(buttons);

    // Connected after the widgets exist; the direct call below sets the options group for the
    // format selected at start.
    connect(m_format, &QComboBox::currentIndexChanged, this, &ExportDefinitionDialog::formatChanged);
    formatChanged();
    resize(420, 280);
}

int ExportDefinitionDialog::chosenFormat() const {
    const int index = m_format->currentIndex();
    // An empty box (index -1) or an index beyond m_formats gives kExportCancelled.
    return index >= 0 && index < static_cast<int>(m_formats.size()) ? m_formats[index].format : kExportCancelled;
}

void ExportDefinitionDialog::formatChanged() {
    m_textOptions->setVisible(ExportFormatUsesDelimiter(chosenFormat()));
}

void ExportDefinitionDialog::accept() {
    const int format = chosenFormat();
    QString fileName;
    // Only table and text exports ask for a file; any other format passes an empty name.
    if (format == kExportTable || format == kExportText) {
        const ExportFileType type = ExportFileTypeOf(format);
        fileName = FilePickers::saveFile(this, QStringLiteral("Save As"), QString(), q(type.filterName),
                                         q(type.defaultExtension));
    }
    // The delimiter and quoting are passed even when their group is hidden for the chosen format.
    m_request = AcceptedExportRequest(m_request, format, fileName.toStdString(),
                                      m_delimiter->currentText().toStdString(), m_quotes->isChecked());
    QDialog::accept();
}

void ExportDefinitionDialog::reject() {
    // Escape and closing the window also come through reject, so each of them re-cancels the
    // request.
    m_request = CancelledExportRequest(m_request);
    QDialog::reject();
}

void ShowExportDefinition(TExportInfo& request, QWidget* parent) {
    ExportDefinitionDialog dialog(request, parent);
    dialog.exec();
    // The request is copied back whatever the dialog's result, so a cancelled dialog leaves it
    // cancelled.
    request = dialog.request();
}

void ExportScheduleList(const std::vector<ListExportRow>& rows, QWidget* parent) {
    TExportInfo request;
    request.caption = kListExportCaption;
    request.offerTable = true;
    request.offerText = true;
    ShowExportDefinition(request, parent);
    // ExportList receives the request even when the dialog was cancelled; each message it returns
    // gets its own box, in order.
    for (const auto& message : ExportList(rows, request).messages)
        MessageBoxes::information(parent, q(message));
}

} // namespace kelvane::ui
