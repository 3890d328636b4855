#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kelvane::ui {

// "Pre-Defined Utilities by Kelvane": the item editor's list of built-in utilities. exec() returns Chosen
// after OK or a double-click on an entry, and chosenCommand() is then that utility's command text; Cancel
// (or closing the window) returns QDialog::Rejected. The caller sets the command and the working directory.
class UtilityPickerDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int Chosen = 4000;

    explicit UtilityPickerDialog(QWidget* parent = nullptr);
    std::string chosenCommand() const;

private:
    void choose(QListWidgetItem* item);
    void showSelection();

    QListWidget* m_list = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_ok = nullptr;
    std::string m_chosen;
};

} // namespace kelvane::ui
