#pragma once

#include "logs/OperationRecords.h"

#include <QDialog>

class QTableWidget;
class QPrinter;

namespace kelvane::ui {

// "Kelvane Operation Information": every start and orderly end of kelvane, with a printable report.
class OperationInformationDialog : public QDialog {
    Q_OBJECT

public:
    explicit OperationInformationDialog(QWidget* parent = nullptr);
    QTableWidget* grid() const { return m_grid; }
    // The report of all rows as the print preview shows it.
    static QString reportHtml(const std::vector<OperationRecord>& rows);

private:
    void printPreview();
    QTableWidget* m_grid;
    std::vector<OperationRecord> m_rows;
};

} // namespace kelvane::ui
