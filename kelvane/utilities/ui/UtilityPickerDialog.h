#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kelvane::ui {

// "Pre-Defined Utilities by Kelvane": the item editor's list of built-in utilities. OK or a double-click on an
// entry opens the utility's definition editor for item `recNo` (when it has one) and returns Chosen;
// chosenCommand() is then that utility's command text, and definitionSaved() says whether the command may be
// set (false when its editor was closed without saving). Cancel (or closing the window) returns
// QDialog::Rejected. The caller sets the working directory and, when saved, the command.
class UtilityPickerDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int Chosen = 4000;

    explicit UtilityPickerDialog(std::int32_t recNo, QWidget* parent = nullptr);
    std::string chosenCommand() const;
    bool definitionSaved() const { return m_saved; }

private:
    void choose(QListWidgetItem* item);
    void showSelection();

    QListWidget* m_list = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_ok = nullptr;
    std::string m_chosen;
    std::int32_t m_recNo = 0;
    bool m_saved = false;
};

} // namespace kelvane::ui
