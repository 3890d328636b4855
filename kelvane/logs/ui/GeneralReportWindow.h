#pragma once

#include <QDialog>
#include <cstdint>

namespace kelvane::ui {

class ReportTextView;

// "General Report Of Scheduled Items": the report file's text, read-only, to print or copy.
class GeneralReportWindow : public QDialog {
    Q_OBJECT

public:
    explicit GeneralReportWindow(const QString& reportText, QWidget* parent = nullptr);
    QString reportText() const;

private:
    ReportTextView* m_text;
};

// Writes the report of one item, or of all (-1), to the report file and shows it in the report window.
// A table that cannot be read is reported in an information box instead.
void ShowGeneralReport(std::int32_t recNo, QWidget* parent);

} // namespace kelvane::ui
