#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvane::ui {

// "Kelvane - Login": logs a user in, and changes or removes that user's password.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(QWidget* parent = nullptr);
    // Fills the user id list; false when UserIds cannot be opened.
    bool loadUsers();

private:
    void submit();

    QComboBox* m_userId = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_remove = nullptr;
    QLineEdit* m_newPassword = nullptr;
    QLineEdit* m_confirmed = nullptr;
    QCheckBox* m_showAgain = nullptr;
};

// "Lock\Unlock Kelvane": the password the user logged in with locks and unlocks the main window.
class LockDialog : public QDialog {
    Q_OBJECT
public:
    // `setLocked` locks or unlocks the main window.
    LockDialog(bool locked, std::function<void(bool)> setLocked, QWidget* parent = nullptr);
    QString statusText() const;

private:
    void lockOrUnlock();
    void showState();

    bool m_locked;
    std::function<void(bool)> m_setLocked;
    QLabel* m_status = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_lock = nullptr;
    QPushButton* m_unlock = nullptr;
};

} // namespace kelvane::ui
