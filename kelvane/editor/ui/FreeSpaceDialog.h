#pragma once

#include "store/SchedRecord.h"

#include <QDialog>

class QLineEdit;

namespace kelvane::ui {

// "Minimum Required Free Disk Space For Scheduled Task To Run": OK puts the three trimmed values into the
// record's MN_W_MEGS, DRIVE1 and MN_MG_DR1; Cancel leaves them alone.
class FreeSpaceDialog : public QDialog {
    Q_OBJECT
public:
    FreeSpaceDialog(TSchedRecord& record, QWidget* parent = nullptr);

private:
    void browse();
    void ok();

    TSchedRecord& m_record;
    QLineEdit* m_windowsMegabytes = nullptr;
    QLineEdit* m_directory = nullptr;
    QLineEdit* m_directoryMegabytes = nullptr;
};

} // namespace kelvane::ui
