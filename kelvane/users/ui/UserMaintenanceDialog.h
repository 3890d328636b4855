#pragma once

#include "users/UserRights.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace kelvane::ui {

// "User Id Maintenance": the Administrator adds, changes and deletes user ids. Stored passwords are never
// shown: the password box starts empty, and a value typed into it becomes the user's new password.
class UserMaintenanceDialog : public QDialog {
    Q_OBJECT
public:
    explicit UserMaintenanceDialog(QWidget* parent = nullptr);
    // Loads the user list; false (after the message) when UserIds cannot be opened.
    bool load();
    bool addMode() const { return m_addMode; }
    QString permissionsCaption() const;
    Rights shownRights() const;

private:
    void reload(const QString& select = {});
    void showUser(int index);
    void setAddMode(bool on);
    void add();
    void save();
    void remove();
    void boxToggled(Right right);

    bool m_addMode = false;
    bool m_updating = false;
    QStackedWidget* m_idStack = nullptr;
    QComboBox* m_userId = nullptr;
    QLineEdit* m_newUserId = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_caption = nullptr;
    std::array<QCheckBox*, RightCount> m_boxes{};
    QPushButton *m_add = nullptr, *m_save = nullptr, *m_delete = nullptr, *m_cancel = nullptr, *m_close = nullptr;
};

} // namespace kelvane::ui
