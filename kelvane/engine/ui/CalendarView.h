#pragma once

#include "engine/RunCalendar.h"

#include <QDate>
#include <QDialog>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace kelvane::ui {

class MonthCalendar;

// "Multi-Month Calendar View": as many months as the screen holds (up to twelve) from the current one, the
// days on which scheduled items will run in bold and coloured, today framed, and the runs of the chosen day
// listed beside them. A view over ComputeRunCalendar; it changes nothing.
class CalendarView : public QDialog {
    Q_OBJECT

public:
    explicit CalendarView(QWidget* parent = nullptr);

    int monthsShown() const { return static_cast<int>(m_calendars.size()); }
    QDate firstMonth() const { return m_first; }
    QDate today() const { return m_today; }
    QDate chosenDay() const { return m_chosen; }
    bool isRunDay(QDate day) const;
    const RunCalendar& runs() const { return m_runs; }

private:
    // Shows the months from the one of `first` and computes their runs anew.
    void showMonths(QDate first);
    void chooseDay(QDate day);
    void showDayRuns();
    void showFrequentItems();

    QDate m_today, m_first, m_chosen;
    RunCalendar m_runs;
    std::vector<MonthCalendar*> m_calendars;
    std::vector<QLabel*> m_titles;
    QLabel* m_range = nullptr;
    QLabel* m_warning = nullptr;
    QLabel* m_day = nullptr;
    QLabel* m_frequent = nullptr;
    QTableWidget* m_list = nullptr;
    QPushButton* m_previous = nullptr;
};

// Shows the calendar modally over the whole screen.
void ShowCalendarView(QWidget* parent);

} // namespace kelvane::ui
