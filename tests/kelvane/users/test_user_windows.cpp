// Login, lock and user maintenance, driven through their dialogs and the main window.
#include "AppFolder.h"
#include "AppPaths.h"
#include "AppSecrets.h"
#include "MORApolloHelpers.h"
#include "TestSupport.h"
#include "WindowShots.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/MessageBoxes.h"
#include "store/AppSettings.h"
#include "users/Login.h"
#include "users/Passwords.h"
#include "users/UserMaintenance.h"
#include "users/ui/LoginDialogs.h"
#include "users/ui/UserMaintenanceDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>

using namespace kelvane;
using namespace kelvane::ui;
namespace fs = std::filesystem;

namespace {

// Twenty characters, so the first 15 ("abcdefghijklmno") are a proper prefix: loginRules shows
// that the prefix logs in and the whole string does not.
const std::string kTwenty = "abcdefghijklmnopqrst";

// Runs `action` on the next modal dialog of type T, once it is shown.
template <class T> void onModal(std::function<void(T*)> action) {
    // The timer has no parent, so the deleteLater on the first match is what frees it. It must be
    // armed before the call that opens the dialog, because that call blocks in the dialog's own
    // event loop, and this timer fires inside that loop.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // Polls every 20 ms. The active modal widget is checked by type, so any other modal widget
        // on top is skipped and polling goes on until a T is shown.
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before the action runs, so a nested event loop started by the action cannot
            // fire the timer again and run the action twice.
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start(20);
}

// Every box is written, and the new-password pair defaults to empty. Refilling a dialog that
// stayed open therefore clears the values of an earlier attempt.
void fillLogin(QDialog* d, const QString& user, const QString& password, const QString& newPassword = {},
               const QString& confirmed = {}) {
    d->findChild<QComboBox*>("userId")->setCurrentText(user);
    d->findChild<QLineEdit*>("password")->setText(password);
    d->findChild<QLineEdit*>("newPassword")->setText(newPassword);
    d->findChild<QLineEdit*>("newPasswordConfirmed")->setText(confirmed);
}

// The button is found by object name, not by caption. click() emits its signal at once, so the
// dialog's result can be read on the next line.
void click(QWidget* parent, const char* name) {
    parent->findChild<QPushButton*>(name)->click();
}

// Reads one item of the OPTIONS section, the section that PutSetting writes in these tests.
std::string setting(const char* item) {
    std::string value;
    GetSetting("OPTIONS", item, value);
    return value;
}

} // namespace

// Each private slot is a test function. QtTest calls init before and cleanup after each one, and
// for loginRules once per data row, so every row starts from a fresh folder, user table and
// current user.
class TestUserWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> m_dir;

    // The skip option is written before the window is built so that startup reads it. Returns null
    // when startup fails, which a cancelled login dialog causes.
    std::unique_ptr<MainWindow> started(bool skipLogin = true) {
        PutSetting("OPTIONS", "SkipLoginScreenWhenStarted", skipLogin ? "Y" : "N");
        auto window = std::make_unique<MainWindow>(CommandLine{AppDir(), false, false}, nullptr);
        if (!window->startup())
            return nullptr;
        return window;
    }
    // Matches a menu-bar action by its exact text, mnemonic ampersand included. A title with no
    // match yields false, the same answer a disabled menu gives.
    bool menuEnabled(MainWindow& w, const char* title) {
        for (QAction* a : w.menuBar()->actions())
            if (a->text() == QLatin1String(title))
                return a->isEnabled();
        return false;
    }
    // Toolbar actions are looked up by object name.
    bool toolEnabled(MainWindow& w, const char* name) { return w.findChild<QAction*>(name)->isEnabled(); }

private slots:
    void init() {
        m_dir = std::make_unique<test::TempDir>();
        // The folder is installed and made current before the secrets are loaded, since
        // loadAppSecrets reads from AppDir().
        installAppFolder(m_dir->file("app"), m_dir->path());
        setAppDir(m_dir->file("app"));
        loadAppSecrets(AppDir());
        // In test mode message texts are recorded for MessageBoxes::shown() and queued answers are
        // taken, so no box blocks the test.
        MessageBoxes::setTestMode(true);
        // The current user is process-wide, so it is reset here to keep one test's login from
        // reaching the next.
        CurrentUser() = TCurrentUser{};
        Rights few{};
        few[LVL_AI_A] = true;
        // AddUser returns a refusal text on failure and nothing on success, hence the negation.
        // bob gets LVL_AI_A and no other right.
        QVERIFY(!AddUser("bob", "secret", few));
        // Rows as an older installation left them: passwords in the clear.
        for (const auto& [id, password] :
             {std::pair{"long", kTwenty}, std::pair{"daemon", std::string("PW-DAEMONX")}}) {
            // Each pass opens the user-id table, writes the id and the unhashed password, and
            // closes it again, so CheckLogin later meets the plain form.
            TMOR_Apollo handle(UserIdsPath(), 3);
            TableOpen(handle);
            handle.table().replaceString("USER_NAME", id);
            handle.table().replaceString("PWD", password);
            TableClose(handle);
        }
    }
    // Destroys the temporary folder object before the next init creates another.
    void cleanup() { m_dir.reset(); }

    // Administrator has no password, so only an empty box logs in as Administrator. bob's password
    // is case sensitive. The "long" row holds kTwenty in the clear.
    void loginRules_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("valid");
        QTest::newRow("no password, empty box") << "Administrator"
                                                << "" << true;
        QTest::newRow("no password, something typed") << "Administrator"
                                                      << "x" << false;
        QTest::newRow("right password") << "bob"
                                        << "secret" << true;
        QTest::newRow("letter case counts") << "bob"
                                            << "Secret" << false;
        QTest::newRow("empty box for a password") << "bob"
                                                  << "" << false;
        QTest::newRow("first 15 of a longer stored password")
            << "long" << QString::fromStdString(kTwenty.substr(0, 15)) << true;
        QTest::newRow("the whole longer password") << "long" << QString::fromStdString(kTwenty) << false;
        QTest::newRow("the service password") << "daemon"
                                              << "PW-DAEMONX" << false;
    }
    void loginRules() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, valid);
        LoginDialog dialog;
        // loadUsers fills the user combo with Administrator preselected, so a row that left the
        // combo alone would log in as Administrator.
        QVERIFY(dialog.loadUsers());
        QCOMPARE(dialog.findChild<QComboBox*>("userId")->currentText(), QStringLiteral("Administrator"));
        fillLogin(&dialog, user, password);
        click(&dialog, "ok");
        // Only an accepted login closes the dialog. A refused one leaves it open, so result() is
        // not Accepted.
        QCOMPARE(dialog.result() == QDialog::Accepted, valid);
        if (valid) {
            QVERIFY(MessageBoxes::shown().isEmpty());
            QCOMPARE(QString::fromStdString(CurrentUser().userId), user);
            // L234I keeps the id of the last login and L234P its stored password. The skipped
            // start in startUpShowsTheLoginUnlessSkipped reads both.
            QCOMPARE(QString::fromStdString(setting("L234I")), user);
            // The last login's password is kept only as its hash.
            const std::string stored = setting("L234P");
            // An empty password stays empty. Any other password is stored as a hash that does not
            // contain the typed text.
            QVERIFY(password.isEmpty() ? stored.empty() : IsPasswordHash(stored));
            QVERIFY(password.isEmpty() || stored.find(password.toStdString()) == std::string::npos);
        } else {
            // A refusal shows exactly one message, kInvalidLogin, and leaves no user logged in.
            QCOMPARE(MessageBoxes::shown(), QStringList{QString::fromLatin1(kInvalidLogin)});
            QVERIFY(CurrentUser().userId.empty());
        }
    }

    void passwordsAreChangedAndRemoved() {
        {
            LoginDialog dialog;
            dialog.loadUsers();
            // New and confirmed differ ("fresh" against "fresh!"), so the change is refused, but
            // only after the login itself has gone through with the old password.
            fillLogin(&dialog, "bob", "secret", "fresh", "fresh!");
            click(&dialog, "ok");
            QVERIFY2(dialog.result() != QDialog::Accepted, "the dialog stays open");
            QCOMPARE(MessageBoxes::shown().last(), QString::fromLatin1(kNewPasswordsDiffer));
            QCOMPARE(CurrentUser().userId, std::string("bob")); // the login stands
            // CheckLockPassword returns nothing when the password is accepted and a refusal text
            // otherwise.
            QVERIFY(!CheckLockPassword(true, CurrentUser(), "secret"));
            // This is the same dialog, still open; fillLogin overwrites all four boxes.
            fillLogin(&dialog, "bob", "secret", "fresh", "fresh");
            // Unchecking showAgain makes the next start skip the dialog, which is stored as
            // SkipLoginScreenWhenStarted "Y".
            dialog.findChild<QCheckBox*>("showAgain")->setChecked(false);
            click(&dialog, "ok");
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(setting("SkipLoginScreenWhenStarted"), std::string("Y"));
        }
        // The lock now takes only the new password.
        QCOMPARE(CheckLockPassword(true, CurrentUser(), "secret").value_or(""), std::string(kLockRefused));
        QVERIFY(!CheckLockPassword(true, CurrentUser(), "fresh"));
        TCurrentUser other;
        // The table gives the same answer: the old password is refused and the new one accepted.
        QVERIFY(!CheckLogin("bob", "secret", other));
        QVERIFY(CheckLogin("bob", "fresh", other));

        LoginDialog removing;
        removing.loadUsers();
        fillLogin(&removing, "bob", "fresh");
        // Removing the password needs the right current password. The skip setting then goes back
        // to "N".
        removing.findChild<QCheckBox*>("removePassword")->setChecked(true);
        click(&removing, "ok");
        QCOMPARE(removing.result(), int(QDialog::Accepted));
        QCOMPARE(setting("SkipLoginScreenWhenStarted"), std::string("N"));
        QVERIFY(CurrentUser().password.empty());
        QVERIFY(CheckLogin("bob", "", other));
        // With no password left, both a login and the lock take an empty string.
        QVERIFY(!CheckLockPassword(true, CurrentUser(), ""));
    }

    void startUpShowsTheLoginUnlessSkipped() {
        // Shown, and Cancel ends the start.
        onModal<LoginDialog>([](LoginDialog* d) { click(d, "cancel"); });
        QVERIFY(!started(false));

        // Shown, and a login as bob: the Administration menu is closed to him.
        onModal<LoginDialog>([](LoginDialog* d) {
            fillLogin(d, "bob", "secret");
            click(d, "ok");
        });
        // bob holds only LVL_AI_A, which does not open the Administration menu.
        auto window = started(false);
        QVERIFY(window);
        QCOMPARE(CurrentUser().userId, std::string("bob"));
        QVERIFY(!menuEnabled(*window, "&Administration"));
        // The first window is destroyed before the next is built, so only one main window exists
        // at a time.
        window.reset();

        // Skipped: the last user, with his stored password and rights, and no dialog.
        auto again = started(true);
        QVERIFY(again);
        QCOMPARE(CurrentUser().userId, std::string("bob"));
        QVERIFY(CurrentUser().rights[LVL_AI_A]);
        QVERIFY(!CheckLockPassword(true, CurrentUser(), "secret"));
        QVERIFY(!menuEnabled(*again, "&Administration"));
    }

    void logonAsDifferentUser() {
        // With the login screen skipped, this makes the start log in as Administrator, who has no
        // password.
        PutSetting("OPTIONS", "L234I", "Administrator");
        auto window = started();
        QVERIFY(menuEnabled(*window, "&Administration"));
        // A failed login, then Cancel: nothing changes.
        onModal<LoginDialog>([](LoginDialog* d) {
            fillLogin(d, "bob", "wrong");
            click(d, "ok");
            click(d, "cancel");
        });
        // Triggering blocks in the login dialog until the queued action closes it.
        window->findChild<QAction*>("LogonAction")->trigger();
        QCOMPARE(MessageBoxes::shown().last(), QString::fromLatin1(kInvalidLogin));
        QCOMPARE(CurrentUser().userId, std::string("Administrator"));
        QVERIFY(menuEnabled(*window, "&Administration"));

        onModal<LoginDialog>([](LoginDialog* d) {
            fillLogin(d, "bob", "secret");
            click(d, "ok");
        });
        // A successful logon replaces the current user, and the menus are set again for bob's
        // rights.
        window->findChild<QAction*>("LogonAction")->trigger();
        QCOMPARE(CurrentUser().userId, std::string("bob"));
        QVERIFY(!menuEnabled(*window, "&Administration"));
        QVERIFY(window->findChild<QLabel*>()); // operator label present
    }

    void lockingDisablesAllButTheLockStealthAndEndRestarts() {
        // A skipped start as bob, whose password is "secret".
        PutSetting("OPTIONS", "L234I", "bob");
        auto window = started();
        QVERIFY(!window->isLocked());

        // The first argument is the lock state the dialog opens in. The callback receives each new
        // state and passes it to the main window, and that call disables and enables the controls
        // checked below.
        LockDialog wrong(false, [&](bool l) { window->setMainWindowLocked(l); });
        QCOMPARE(wrong.statusText(), QStringLiteral("Kelvane is currently not locked"));
        wrong.findChild<QLineEdit*>("password")->setText("nope");
        // A wrong password gives kLockRefused and leaves the window unlocked.
        click(&wrong, "lock");
        QCOMPARE(MessageBoxes::shown().last(), QString::fromLatin1(kLockRefused));
        QVERIFY(!window->isLocked());
        wrong.findChild<QLineEdit*>("password")->setText("secret");
        click(&wrong, "lock");
        QVERIFY(window->isLocked());
        QCOMPARE(wrong.statusText(), QStringLiteral("Kelvane is currently locked"));

        // While locked, the schedule grid, every menu listed here and every tool listed below are
        // disabled. Only the lock and stealth tools stay usable.
        QVERIFY(!window->findChild<QTableView*>("ScheduleGrid")->isEnabled());
        for (const char* menu : {"&File", "&Action", "&Administration", "&System Info", "&Options", "&Tools",
                                 "A&nimated Tutorial", "&Help"})
            QVERIFY2(!menuEnabled(*window, menu), menu);
        for (const char* tool : {"ToolAdd", "ToolView", "ToolRun", "ToolDelete", "ToolSuspend", "ToolDoc", "ToolDup",
                                 "ToolSort", "ToolHints", "ToolExit", "ToolHelp", "ToolCalendar", "ToolStopRun"})
            QVERIFY2(!toolEnabled(*window, tool), tool);
        QVERIFY(toolEnabled(*window, "ToolLock"));
        QVERIFY(toolEnabled(*window, "ToolStealth"));
        // The close request is refused while the window is locked, and a message box says why.
        window->close();
        QCOMPARE(MessageBoxes::shown().last(),
                 QStringLiteral("Can not close Kelvane while it is locked. Press the lock button and supply a valid "
                                "password to unlock Kelvane."));

        // Opened in the locked state, the dialog shows its unlock button and hides the lock
        // button.
        LockDialog unlock(true, [&](bool l) { window->setMainWindowLocked(l); });
        QVERIFY(unlock.findChild<QPushButton*>("unlock")->isVisibleTo(&unlock));
        QVERIFY(!unlock.findChild<QPushButton*>("lock")->isVisibleTo(&unlock));
        unlock.findChild<QLineEdit*>("password")->setText("nope");
        click(&unlock, "unlock");
        // A wrong password on unlock has its own text, kUnlockRefused.
        QCOMPARE(MessageBoxes::shown().last(), QString::fromLatin1(kUnlockRefused));
        unlock.findChild<QLineEdit*>("password")->setText("secret");
        click(&unlock, "unlock");
        QVERIFY(!window->isLocked());
        QCOMPARE(unlock.statusText(), QStringLiteral("Kelvane is currently unlocked"));
        // Unlocking enables the controls according to the user's rights, not all of them.
        QVERIFY(menuEnabled(*window, "&File"));
        QVERIFY(toolEnabled(*window, "ToolSort"));
        QVERIFY2(!menuEnabled(*window, "&Administration"), "bob is no Administrator");
        test::saveScreenshot(unlock, "lock-dialog");
    }

    void aLockedStartAsksForThePassword() {
        PutSetting("OPTIONS", "L234I", "Administrator");
        // StartSchedInLockedMode "Y" makes the window locked as soon as it has started.
        PutSetting("OPTIONS", "StartSchedInLockedMode", "Y");
        auto window = started();
        QVERIFY(window->isLocked());
        // Armed before the lock tool is triggered, because the trigger blocks in the lock dialog's
        // exec.
        onModal<LockDialog>([](LockDialog* d) {
            QCOMPARE(d->statusText(), QStringLiteral("Kelvane is currently locked"));
            click(d, "unlock"); // the Administrator has no password
        });
        // The lock tool opens LockDialog in its locked state. Unlocking through it opens the
        // Administration menu again for Administrator.
        window->findChild<QAction*>("ToolLock")->trigger();
        QVERIFY(!window->isLocked());
        QVERIFY(menuEnabled(*window, "&Administration"));
    }

    void maintenanceAddsChangesAndProtects() {
        UserMaintenanceDialog dialog;
        // load fills the combo and shows the first user, Administrator, whose right boxes are
        // disabled.
        QVERIFY(dialog.load());
        auto* ids = dialog.findChild<QComboBox*>("userId");
        QCOMPARE(ids->currentText(), QStringLiteral("Administrator"));
        QCOMPARE(dialog.permissionsCaption(), QStringLiteral("Administrator Id Permissions May Not Be Changed."));
        QVERIFY(!dialog.findChild<QCheckBox*>("LVL_AI_D")->isEnabled());
        test::saveScreenshot(dialog, "user-maintenance-dialog");

        // The Administrator keeps its rights and cannot be deleted; its password can change.
        dialog.findChild<QLineEdit*>("password")->setText("adminpw");
        // Saving with a typed password changes the Administrator's password. Its rights all stay
        // set, as the loop below checks.
        click(&dialog, "save");
        TCurrentUser admin;
        QVERIFY(CheckLogin("Administrator", "adminpw", admin));
        for (bool r : admin.rights)
            QVERIFY(r);
        // The delete is refused with a message, and the Administrator row stays.
        click(&dialog, "delete");
        QCOMPARE(MessageBoxes::shown().last(), QStringLiteral("The Administrator id can not be deleted."));

        // bob's rights, with the check-box rules.
        ids->setCurrentText("bob");
        // Choosing bob in the combo shows his rights, and the caption switches.
        QCOMPARE(dialog.permissionsCaption(), QStringLiteral("Permissions"));
        QVERIFY2(dialog.findChild<QLineEdit*>("password")->text().isEmpty(), "stored passwords are never shown");
        // The boxes keep their rule pairs: checking LVL_OU_ED also checks LVL_OU_VD, and
        // unchecking LVL_OU_VD also unchecks LVL_OU_ED.
        dialog.findChild<QCheckBox*>("LVL_OU_ED")->setChecked(true);
        QVERIFY(dialog.findChild<QCheckBox*>("LVL_OU_VD")->isChecked());
        dialog.findChild<QCheckBox*>("LVL_OU_VD")->setChecked(false);
        QVERIFY(!dialog.findChild<QCheckBox*>("LVL_OU_ED")->isChecked());
        dialog.findChild<QCheckBox*>("LVL_OU_T")->setChecked(true);
        // The password box is empty, so the save keeps the stored password.
        click(&dialog, "save");
        TCurrentUser bob;
        QVERIFY2(CheckLogin("bob", "secret", bob), "an empty password box keeps the password");
        QVERIFY(bob.rights[LVL_OU_T]);

        // Add mode: presets, buttons, and the duplicate refusal.
        const auto before = ListUsers().size();
        // Add mode presets NewUserRights and disables Delete and Close until Save or Cancel ends
        // it.
        click(&dialog, "add");
        QVERIFY(dialog.addMode());
        const Rights preset = dialog.shownRights();
        QCOMPARE(preset, NewUserRights());
        QVERIFY(!dialog.findChild<QPushButton*>("delete")->isEnabled());
        QVERIFY(!dialog.findChild<QPushButton*>("close")->isEnabled());
        QVERIFY(dialog.findChild<QPushButton*>("cancel")->isEnabled());
        // A duplicate id is refused with a message, add mode ends, and no row is added.
        dialog.findChild<QLineEdit*>("newUserId")->setText("bob");
        click(&dialog, "save");
        QCOMPARE(MessageBoxes::shown().last(),
                 QStringLiteral("User ID already exists.  Choose a different value for User Id."));
        QVERIFY(!dialog.addMode());
        QCOMPARE(ListUsers().size(), before);
        // A second add with a new id stores the user and selects it in the combo. Its password is
        // stored so that CheckLogin accepts it.
        click(&dialog, "add");
        dialog.findChild<QLineEdit*>("newUserId")->setText("carol");
        dialog.findChild<QLineEdit*>("password")->setText("c4rol");
        click(&dialog, "save");
        QCOMPARE(ListUsers().size(), before + 1);
        QCOMPARE(ids->currentText(), QStringLiteral("carol"));
        TCurrentUser carol;
        QVERIFY(CheckLogin("carol", "c4rol", carol));

        // Deleting asks first.
        MessageBoxes::queueAnswer(MessageBoxes::No);
        // The answer must be queued before the click that asks. No keeps carol; the Yes queued
        // before the second click lets the delete go through.
        click(&dialog, "delete");
        QVERIFY(MessageBoxes::shown().last().startsWith("You have requested to delete the the following user id: "));
        QVERIFY(UserExists("carol"));
        MessageBoxes::queueAnswer(MessageBoxes::Yes);
        click(&dialog, "delete");
        QVERIFY(!UserExists("carol"));
    }

    void aMissingUserTableDisablesTheScheduler() {
        PutSetting("OPTIONS", "L234I", "Administrator");
        auto window = started();
        // The user-id table is moved aside after startup, so the next maintenance call finds it
        // missing.
        fs::rename(UserIdsPath(), UserIdsPath() + ".away");
        window->findChild<QAction*>("UserIdsAction")->trigger();
        QCOMPARE(MessageBoxes::shown().last(), QString::fromLatin1(kUserTableMissing));
        // A missing table disables the scheduler and shows kSchedulerDisabled as the window's
        // warning.
        QCOMPARE(window->schedulerState(), SchedulerState::Disabled);
        QCOMPARE(window->warningText(), QString::fromLatin1(kSchedulerDisabled));
        // close is refused in this state, so the window stays alive and its scheduler state is
        // unchanged.
        window->close();
        QCOMPARE(window->schedulerState(), SchedulerState::Disabled); // close requests are refused
        // The table is put back under its own name before the window is destroyed at the end of
        // the function.
        fs::rename(UserIdsPath() + ".away", UserIdsPath());
    }

    // Checks a fresh login dialog's defaults: showAgain is checked and the password box is masked.
    void loginDialogLooksRight() {
        LoginDialog dialog;
        dialog.loadUsers();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Kelvane - Login"));
        QVERIFY(dialog.findChild<QCheckBox*>("showAgain")->isChecked());
        QCOMPARE(dialog.findChild<QLineEdit*>("password")->echoMode(), QLineEdit::Password);
        test::saveScreenshot(dialog, "login-dialog");
    }
};

// QTEST_MAIN builds the application object and runs every private slot. The moc include supplies
// the meta-object code that Q_OBJECT needs for a class defined in a .cpp file.
QTEST_MAIN(TestUserWindows)
#include "test_user_windows.moc"
