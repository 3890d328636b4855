/*
 * Declares the editor page for an item's schedule: a type combo box, groups for a single date and
 * time, a day of a period, a day of the year and time intervals with time ranges, then begin and
 * end groups, day-of-week exclusion boxes and indicators for exclusion and custom date lists. Like
 * the other EditorPage subclasses, it fills its controls in load and writes them into EditorValues
 * in gather. Its private helpers react to the type, the interval unit, the day boxes and the saved
 * date lists.
 */
#pragma once

#include "EditorPage.h"
#include "editor/DateListBuilder.h"

#include <array>

// These forward declarations keep the Qt widget headers out of this header, since the members only
// hold pointers. QLabel is used below but not declared here, so it must come in through the
// included headers.
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QTimeEdit;

namespace kelvane::ui {

// "Scheduled Times": the type of schedule with its one group of controls, when the schedule begins and
// ends, the days to exclude and the time ranges.
class ScheduledTimesPage : public EditorPage {
    Q_OBJECT
public:
    ScheduledTimesPage(EditorState& state, QWidget* parent);
    void load() override;
    void gather(EditorValues& values) const override;
    void setViewOnly() override;

private:
    void showType(int type);
    void fillYearDays(int keepDay);
    void unitChosen(int index);
    void editTimeRanges();
    void dayBoxClicked(int index);
    // The weekly interval rule; false when it removed an exclusion and the change must not be taken.
    bool weeklyIntervalKeeps();
    void refreshIndicators();
    void followSavedList(DateListKind kind, bool listRead);
    TDateTime beginDate() const;

    QComboBox* m_type = nullptr;
    QGroupBox* m_onceOnly = nullptr;
    QDateEdit* m_onceDate = nullptr;
    QTimeEdit* m_onceTime = nullptr;
    QGroupBox* m_periods = nullptr;
    QLabel* m_dayLabel = nullptr;
    QComboBox* m_dayList = nullptr;
    QTimeEdit* m_periodTime = nullptr;
    QGroupBox* m_year = nullptr;
    QComboBox* m_yearMonth = nullptr;
    QComboBox* m_yearDay = nullptr;
    QTimeEdit* m_yearTime = nullptr;
    QGroupBox* m_intervals = nullptr;
    QComboBox* m_quantity = nullptr;
    QComboBox* m_unit = nullptr;
    QLabel* m_intervalTimeLabel = nullptr;
    QTimeEdit* m_intervalTime = nullptr;
    QPushButton* m_timeRangeButton = nullptr;
    QLabel* m_timeRangeIndicator = nullptr;
    QGroupBox* m_lastOrFirst = nullptr;
    QTimeEdit* m_lastOrFirstTime = nullptr;
    QGroupBox* m_begin = nullptr;
    QLabel* m_beginDateLabel = nullptr;
    QLabel* m_beginTimeLabel = nullptr;
    QDateEdit* m_beginDate = nullptr;
    QTimeEdit* m_beginTime = nullptr;
    QCheckBox* m_useNow = nullptr;
    QGroupBox* m_end = nullptr;
    QLabel* m_endDateLabel = nullptr;
    QLabel* m_endTimeLabel = nullptr;
    QDateEdit* m_endDate = nullptr;
    QTimeEdit* m_endTime = nullptr;
    QCheckBox* m_neverEnds = nullptr;
    QGroupBox* m_daysToExclude = nullptr;
    // There are seven check boxes in the days-to-exclude group. The braces start all seven
    // pointers as null until the constructor builds them.
    std::array<QCheckBox*, 7> m_days{};
    QLabel* m_excludeDatesIndicator = nullptr;
    QWidget* m_excludeDates = nullptr;
    QGroupBox* m_customDates = nullptr;
    QLabel* m_customDatesIndicator = nullptr;
    bool m_loading = false;
};

} // namespace kelvane::ui
