#pragma once

#include "logs/RunLogHistory.h"

#include <QDialog>
#include <array>
#include <cstdint>

class QPrinter;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace kelvane::ui {

// "Run Log History": the execution log ("Invocations Attempted") and the avoided runs ("Invocations
// Avoided") of one item, each page a read-only grid over its view table, with a formatted report and exports.
class RunLogHistoryDialog : public QDialog {
    Q_OBJECT

public:
    // Fills both view tables, which must exist (CreateRunLogViewTables), and shows them.
    explicit RunLogHistoryDialog(std::int32_t recNo, QWidget* parent = nullptr);

    QTableWidget* grid(RunLogPage page) const { return m_grids[index(page)]; }
    // The Invocations Attempted grid shows the view table's columns with "Result" inserted at this place.
    static constexpr int kResultColumn = 2;
    // The report as the print preview lays it out.
    static QString reportHtml(const RunLogReport& report);
    // Previews lay out (and print) on this printer instead of a new one; nullptr restores that.
    static void setPrinterForTests(QPrinter* printer);

private:
    static std::size_t index(RunLogPage page) { return page == RunLogPage::Attempted ? 0 : 1; }
    RunLogPage currentPage() const;
    void loadGrid(RunLogPage page);
    void pageChanged();
    void previewReport(RunLogPage page);
    void exportPage();
    void showOutput();

    std::int32_t m_recNo;
    std::string m_title;
    QTabWidget* m_tabs = nullptr;
    std::array<QTableWidget*, 2> m_grids{};
    std::array<QPushButton*, 2> m_reportButtons{};
    QPushButton* m_outputButton = nullptr;
    std::vector<std::string> m_launches; // the launch name of each attempted row, as loaded
};

// Creates the view tables anew, shows the item's run log history modally, and deletes the view tables and
// their export copies once it is closed. The caller has checked the user's right to see the logs.
void ShowRunLogHistory(std::int32_t recNo, QWidget* parent);

} // namespace kelvane::ui
