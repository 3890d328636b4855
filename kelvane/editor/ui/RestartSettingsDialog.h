#pragma once

#include "editor/ItemSave.h"
#include "store/SchedRecord.h"

#include <QDialog>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTimeEdit;
class QWidget;

namespace kelvane::ui {

// "Restart Settings" of one item. "Save" writes the restart fields into the record, creates or removes the
// item's restart marker at once and closes with Accepted; Cancel leaves the record alone (a marker already
// changed stays changed).
class RestartSettingsDialog : public QDialog {
    Q_OBJECT
public:
    RestartSettingsDialog(std::int32_t recNo, TSchedRecord& record, EditorMode mode, QWidget* parent = nullptr);

private:
    void updateControls();
    void saveClicked();

    std::int32_t m_recNo;
    TSchedRecord& m_record;
    EditorMode m_mode;
    QButtonGroup* m_choice = nullptr;
    QLabel* m_secondsLabel = nullptr;
    QLineEdit* m_seconds = nullptr;
    QLabel* m_numberLabel = nullptr;
    QLineEdit* m_number = nullptr;
    QCheckBox* m_stopOn = nullptr;
    QLabel* m_stopLine = nullptr;
    QWidget* m_stopPanel = nullptr;
    QDateEdit* m_stopDate = nullptr;
    QTimeEdit* m_stopTime = nullptr;
};

} // namespace kelvane::ui
