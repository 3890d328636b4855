#pragma once

#include "logs/ListExport.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;

namespace kelvane::ui {

// "Data Export Definition": the export format, its file and the options of delimited text.
class ExportDefinitionDialog : public QDialog {
    Q_OBJECT

public:
    explicit ExportDefinitionDialog(const TExportInfo& request, QWidget* parent = nullptr);
    // The completed request; cancelled until OK completes it.
    const TExportInfo& request() const { return m_request; }

    void accept() override;
    void reject() override;

private:
    void formatChanged();
    int chosenFormat() const;

    TExportInfo m_request;
    std::vector<ExportFormatEntry> m_formats;
    QComboBox* m_format;
    QGroupBox* m_textOptions;
    QComboBox* m_delimiter;
    QCheckBox* m_quotes;
};

// Runs the dialog for the request and leaves the completed request in it.
void ShowExportDefinition(TExportInfo& request, QWidget* parent);

// The menu command "&Export Display List Of Schedules": asks for the export with the dialog and writes the
// rows (the list as displayed) to a text file or a FoxPro table, with its information boxes.
void ExportScheduleList(const std::vector<ListExportRow>& rows, QWidget* parent);

} // namespace kelvane::ui
