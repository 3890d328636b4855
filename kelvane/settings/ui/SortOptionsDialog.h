#pragma once

#include "engine/ScheduleList.h"

#include <QDialog>
#include <functional>

class QButtonGroup;

namespace kelvane::ui {

// "Sort Options For Main Window": one of six orders, ascending or descending, and where suspended,
// will-not-run and by-request items go. Apply stores and applies the settings and leaves the dialog open.
class SortOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // `apply` receives the chosen settings; it stores them and re-sorts the main window's list.
    SortOptionsDialog(const SortSettings& current, std::function<void(const SortSettings&)> apply,
                      QWidget* parent = nullptr);
    SortSettings chosen() const;

private:
    std::function<void(const SortSettings&)> m_apply;
    QButtonGroup* m_order = nullptr;
    QButtonGroup* m_direction = nullptr;
    QButtonGroup* m_suspended = nullptr;
    QButtonGroup* m_willNotRun = nullptr;
    QButtonGroup* m_byRequest = nullptr;
};

} // namespace kelvane::ui
