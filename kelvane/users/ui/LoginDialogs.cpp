/*
 * Builds the Qt login and lock dialogs over the login functions. LoginDialog lists the user ids
 * from UserIds and gathers its boxes into a LoginForm on OK. SubmitLogin then decides whether the
 * dialog closes, stays open with a message, or gives up when the table cannot be read. LockDialog
 * checks the entered password against the current user's stored password, reports each change
 * through the callback it was given, and switches between its Lock and Unlock buttons.
 */
#include "LoginDialogs.h"

#include "shell/ui/HelpWindow.h"
#include "shell/ui/MessageBoxes.h"
#include "users/Login.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvane::ui {

namespace {
QLineEdit* passwordBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setEchoMode(QLineEdit::Password);
    box->setObjectName(QString::fromLatin1(name));
    // 64 is only the box limit. Just the first 15 characters of a new password are hashed, and a
    // login entry over 15 characters never matches: a 20-letter new password later logs in with
    // its first 15 letters.
    box->setMaxLength(64);
    return box;
}
} // namespace

LoginDialog::LoginDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Kelvane - Login"));
    setObjectName(QStringLiteral("LoginDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_userId = new QComboBox(this);
    m_userId->setObjectName(QStringLiteral("userId"));
    m_userId->setMinimumWidth(240);
    m_userId->setToolTip(QStringLiteral("Select your user id."));
    m_password = passwordBox(this, "password");
    m_password->setToolTip(QStringLiteral("Type the password of the user id."));
    m_remove = new QCheckBox(QStringLiteral("Remove Current Password"), this);
    m_remove->setObjectName(QStringLiteral("removePassword"));
    m_remove->setToolTip(QStringLiteral("Log in, and from now on log in without a password."));
    form->addRow(QStringLiteral("User Id:"), m_userId);
    form->addRow(QStringLiteral("Password:"), m_password);
    form->addRow(QString(), m_remove);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    form->addRow(line);

    m_newPassword = passwordBox(this, "newPassword");
    m_newPassword->setToolTip(QStringLiteral("To change your password, type the new one here..."));
    m_confirmed = passwordBox(this, "newPasswordConfirmed");
    m_confirmed->setToolTip(QStringLiteral("...and again here."));
    form->addRow(QStringLiteral("New Password:"), m_newPassword);
    form->addRow(QStringLiteral("New Password Confirmed:"), m_confirmed);
    layout->addLayout(form);

    m_showAgain = new QCheckBox(QStringLiteral("Show this login screen again next time"), this);
    m_showAgain->setObjectName(QStringLiteral("showAgain"));
    m_showAgain->setChecked(true);
    layout->addWidget(m_showAgain);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancel"));
    auto* help = buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
    // OK goes to submit rather than accept, so the dialog closes only when the login is Done.
    connect(ok, &QPushButton::clicked, this, &LoginDialog::submit);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { showHelp(QStringLiteral("Logging_Into_Kelvane"), this); });
    layout->addWidget(buttons);
}

// Fills the id box in table order and selects the first id. When UserIds cannot be read, the box
// stays empty and false is returned for the caller to report.
bool LoginDialog::loadUsers() {
    try {
        m_userId->clear();
        for (const std::string& id : UserIdList())
            m_userId->addItem(QString::fromStdString(id));
        m_userId->setCurrentIndex(0);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void LoginDialog::submit() {
    LoginForm form;
    form.userId = m_userId->currentText().toStdString();
    form.password = m_password->text().toStdString();
    form.removePassword = m_remove->isChecked();
    form.newPassword = m_newPassword->text().toStdString();
    form.newPasswordConfirmed = m_confirmed->text().toStdString();
    form.showAgain = m_showAgain->isChecked();
    LoginOutcome outcome;
    try {
        // CurrentUser is passed in, so a valid login updates the process-wide user even when the
        // dialog stays open for a refused new password.
        outcome = SubmitLogin(form, CurrentUser());
    } catch (const std::exception&) {
        // Any exception while checking ends the dialog as rejected after the missing-table
        // message.
        MessageBoxes::information(this, QString::fromLatin1(kUserTableMissing));
        reject();
        return;
    }
    if (outcome.result == LoginResult::Done) {
        accept();
        return;
    }
    // Invalid and StaysOpen both land here. The message is shown and the dialog stays open for
    // another try.
    MessageBoxes::information(this, QString::fromStdString(outcome.message));
}

// m_locked is the window's state when the dialog opens. m_setLocked is told of each change that
// passes the password check.
LockDialog::LockDialog(bool locked, std::function<void(bool)> setLocked, QWidget* parent)
    : QDialog(parent), m_locked(locked), m_setLocked(std::move(setLocked)) {
    setWindowTitle(QStringLiteral("Lock\\Unlock Kelvane"));
    setObjectName(QStringLiteral("LockDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_password = passwordBox(this, "password");
    m_password->setToolTip(QStringLiteral("The password you logged in with."));
    form->addRow(QStringLiteral("Status:"), m_status);
    form->addRow(QStringLiteral("Password:"), m_password);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    m_lock = new QPushButton(QStringLiteral("Lock"), this);
    m_lock->setObjectName(QStringLiteral("lock"));
    m_lock->setToolTip(QStringLiteral("Lock Kelvane: scheduled items go on running, but nobody can use or close\n"
                                      "Kelvane until the password is given again."));
    m_unlock = new QPushButton(QStringLiteral("Unlock"), this);
    m_unlock->setObjectName(QStringLiteral("unlock"));
    m_unlock->setToolTip(QStringLiteral("Unlock Kelvane."));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("close"));
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    buttons->addStretch();
    buttons->addWidget(m_lock);
    buttons->addWidget(m_unlock);
    buttons->addWidget(close);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    connect(m_lock, &QPushButton::clicked, this, &LockDialog::lockOrUnlock);
    connect(m_unlock, &QPushButton::clicked, this, &LockDialog::lockOrUnlock);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [this] { showHelp(QStringLiteral("How_To_Lock_The_Application"), this); });
    // The first status tells locked from not locked; after a change, unlocking shows the separate
    // unlocked text.
    m_status->setText(QString::fromLatin1(m_locked ? kStatusLocked : kStatusNotLocked));
    showState();
}

QString LockDialog::statusText() const {
    return m_status->text();
}

void LockDialog::showState() {
    // Only the button for the possible change is shown, and it is made the default so Enter
    // triggers it.
    m_lock->setVisible(!m_locked);
    m_unlock->setVisible(m_locked);
    (m_locked ? m_unlock : m_lock)->setDefault(true);
}

void LockDialog::lockOrUnlock() {
    // The direction comes from the current state, not from which button was clicked.
    const bool locking = !m_locked;
    if (auto refusal = CheckLockPassword(locking, CurrentUser(), m_password->text().toStdString())) {
        MessageBoxes::information(this, QString::fromStdString(*refusal));
        return;
    }
    // The state is changed and reported only after the password passes. The entry is cleared
    // before the dialog closes with accept.
    m_locked = locking;
    m_setLocked(m_locked);
    m_status->setText(QString::fromLatin1(m_locked ? kStatusLocked : kStatusUnlocked));
    showState();
    m_password->clear();
    accept();
}

} // namespace kelvane::ui
