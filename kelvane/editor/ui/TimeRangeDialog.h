#pragma once

#include "store/SchedRecord.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QTimeEdit;

namespace kelvane::ui {

// "Time Range Exclusions": four daily ranges in which an interval item must not fire. OK writes the four
// ranges into the record (and sets its changed flag when something changed); Cancel leaves it alone.
class TimeRangeDialog : public QDialog {
    Q_OBJECT
public:
    TimeRangeDialog(TSchedRecord& record, QWidget* parent = nullptr);

private:
    void okClicked();

    TSchedRecord& m_record;
    std::array<QCheckBox*, 4> m_enabled{};
    std::array<QTimeEdit*, 4> m_from{};
    std::array<QTimeEdit*, 4> m_to{};
};

} // namespace kelvane::ui
