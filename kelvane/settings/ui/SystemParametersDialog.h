#pragma once

#include "store/SchedRecord.h"
#include "utilities/SystemParameters.h"

#include <QDialog>
#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace kelvane::ui {

// "System Parameters For Scheduled Item": the launch date and/or time an item receives on its command line.
// exec() returns Accepted after "Save" (the row is stored or removed and KVSYSPARMS of `working` follows it;
// shownParameter() is then the text the item editor shows) and Rejected after Close, which changes nothing.
class SystemParametersDialog : public QDialog {
    Q_OBJECT
public:
    SystemParametersDialog(std::int32_t recNo, TSchedRecord& working, QWidget* parent = nullptr);
    std::string shownParameter() const { return m_shown; }

private:
    void showChoice();
    void controlsChanged();
    void rebuild();
    void defaults();
    void save();

    std::int32_t m_recNo;
    TSchedRecord& m_working;
    SystemParameterChoice m_choice;
    SystemParameterBuild m_build;
    std::string m_shown;
    bool m_showing = false;
    QCheckBox* m_pass = nullptr;
    QWidget* m_panel = nullptr;
    QCheckBox* m_date = nullptr;
    QComboBox* m_dateList = nullptr;
    QCheckBox* m_time = nullptr;
    QComboBox* m_timeList = nullptr;
    QCheckBox* m_delimiter = nullptr;
    QComboBox* m_delimiterList = nullptr;
    QCheckBox* m_prefix = nullptr;
    QLabel* m_sample = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace kelvane::ui
