/*
 * Drives the user id maintenance window: a combo box of existing ids, which is swapped for a line
 * edit while a new id is added, a password box and one check box per right, split into two group
 * boxes. Every list refresh goes through reload, which refills the combo from ListUsers and then
 * calls showUser to copy the chosen user's rights into the boxes. The m_updating flag is set
 * around every programmatic change to the combo or the boxes, so the currentIndexChanged and
 * toggled handlers ignore those changes. m_addMode keeps showUser from overwriting the boxes while
 * a new id is typed. Save, delete and cancel all end by leaving add mode and reloading.
 */
#include "UserMaintenanceDialog.h"

#include "shell/ui/HelpWindow.h"
#include "shell/ui/MessageBoxes.h"
#include "users/Login.h"
#include "users/UserMaintenance.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvane::ui {

namespace {
// Caption shown above the boxes, on an aqua background, while the Administrator id is selected;
// other ids get "Permissions" on lime.
constexpr const char* kAdministratorCaption = "Administrator Id Permissions May Not Be Changed.";
// Labels of the rights numbered up to LVL_AI_ED, indexed by right number.
const char* const kOwnLabels[] = {"Add New Items", "Delete Items",  "Test",        "View Summaries",
                                  "View Details",  "View Run Logs", "Edit Details"};
// Labels of the remaining rights, indexed by the right number minus LVL_OU_D.
const char* const kOtherLabels[] = {"Delete Items", "Test",          "View Summaries",
                                    "View Details", "View Run Logs", "Edit Details"};
} // namespace

UserMaintenanceDialog::UserMaintenanceDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("User Id Maintenance"));
    setObjectName(QStringLiteral("UserMaintenanceDialog"));
    auto* layout = new QVBoxLayout(this);

    auto* form = new QFormLayout;
    // The combo is added first and the line edit second; setAddMode switches between them.
    m_idStack = new QStackedWidget(this);
    m_userId = new QComboBox(this);
    m_userId->setObjectName(QStringLiteral("userId"));
    m_userId->setMinimumWidth(260);
    m_newUserId = new QLineEdit(this);
    m_newUserId->setObjectName(QStringLiteral("newUserId"));
    m_newUserId->setMaxLength(35);
    m_idStack->addWidget(m_userId);
    m_idStack->addWidget(m_newUserId);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    // The box is cleared on every change of user, so an empty box means the stored password is
    // kept (see save).
    m_password->setPlaceholderText(QStringLiteral("unchanged"));
    m_password->setToolTip(QStringLiteral("Stored passwords are never shown. Type a password here to give the\n"
                                          "user id a new one; leave the box empty to keep the current one."));
    form->addRow(QStringLiteral("User Id:"), m_idStack);
    form->addRow(QStringLiteral("Password:"), m_password);
    layout->addLayout(form);

    m_caption = new QLabel(QStringLiteral("Permissions"), this);
    m_caption->setObjectName(QStringLiteral("permissionsCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setAutoFillBackground(true);
    layout->addWidget(m_caption);

    auto* columns = new QHBoxLayout;
    auto* own = new QGroupBox(QStringLiteral("Current User ID Permissions"), this);
    auto* other = new QGroupBox(QStringLiteral("Permissions Against Other User Id's"), this);
    auto* ownLayout = new QVBoxLayout(own);
    auto* otherLayout = new QVBoxLayout(other);
    // Creates the check boxes in right order. Each takes its object name from rightColumns(), and
    // its toggled signal carries its index so boxToggled knows which right changed.
    for (int i = 0; i < RightCount; ++i) {
        // Rights numbered up to LVL_AI_ED go to the current-user box, and every later one goes to
        // the box of rights against other ids.
        const bool isOwn = i <= LVL_AI_ED;
        auto* box =
            new QCheckBox(QString::fromLatin1(isOwn ? kOwnLabels[i] : kOtherLabels[i - LVL_OU_D]), isOwn ? own : other);
        box->setObjectName(QString::fromLatin1(rightColumns()[i]));
        (isOwn ? ownLayout : otherLayout)->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this, i] { boxToggled(static_cast<Right>(i)); });
        m_boxes[i] = box;
    }
    // The stretch keeps this column's boxes packed at the top.
    otherLayout->addStretch();
    columns->addWidget(own);
    columns->addWidget(other);
    layout->addLayout(columns);

    auto* buttons = new QHBoxLayout;
    // Builds one button and appends it to the row in call order, which fixes the order from Add to
    // Close.
    auto button = [&](const char* text, const char* name, const char* tip) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromLatin1(tip));
        buttons->addWidget(b);
        return b;
    };
    m_add = button("Add", "add", "Add a new user id");
    m_save = button("Save", "save", "Save changes for current user id");
    m_delete = button("Delete", "delete", "Delete the current user id");
    m_cancel = button("Cancel", "cancel", "Cancel the current add of a new user id");
    auto* help = button("Help", "help", "Display help information about this window");
    m_close = button("Close", "close", "Close this window and return to the main window");
    layout->addLayout(buttons);

    // Selecting another id shows its rights; the handler ignores the signals raised while reload
    // refills the list.
    connect(m_userId, &QComboBox::currentIndexChanged, this, &UserMaintenanceDialog::showUser);
    connect(m_add, &QPushButton::clicked, this, &UserMaintenanceDialog::add);
    connect(m_save, &QPushButton::clicked, this, &UserMaintenanceDialog::save);
    connect(m_delete, &QPushButton::clicked, this, &UserMaintenanceDialog::remove);
    // Cancel leaves add mode and reloads, which selects the first id and drops what was typed.
    connect(m_cancel, &QPushButton::clicked, this, [this] { setAddMode(false), reload(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this,
            [this] { showHelp(QStringLiteral("User_Id_Maintenance_Window"), this); });
}

// Leaves add mode and fills the list. An exception while reading the users in reload shows the
// missing-table message and returns false.
bool UserMaintenanceDialog::load() {
    try {
        setAddMode(false);
        reload();
        return true;
    } catch (const std::exception&) {
        MessageBoxes::information(this, QString::fromLatin1(kUserTableMissing));
        return false;
    }
}

QString UserMaintenanceDialog::permissionsCaption() const {
    return m_caption->text();
}

// Reads the boxes in right order, so index i of the result is the right of box i; save stores this
// set and boxToggled passes it to ApplyRightRules.
Rights UserMaintenanceDialog::shownRights() const {
    Rights r{};
    for (int i = 0; i < RightCount; ++i)
        r[i] = m_boxes[i]->isChecked();
    return r;
}

// Refills the combo and selects `select`, falling back to the first id when `select` is empty or
// no longer listed.
void UserMaintenanceDialog::reload(const QString& select) {
    const auto users = ListUsers();
    // clear and addItem emit currentIndexChanged; the flag makes showUser skip those calls.
    m_updating = true;
    m_userId->clear();
    for (const auto& user : users)
        m_userId->addItem(QString::fromStdString(user.userId));
    m_updating = false;
    // findText gives -1 for an id that is not listed, and std::max turns that into 0, so
    // reload("x") with no id x selects the first id.
    const int index = select.isEmpty() ? 0 : std::max(0, m_userId->findText(select));
    m_userId->setCurrentIndex(index);
    // Called directly because the first addItem already made index 0 current while the flag was
    // set, so setCurrentIndex(0) emits no signal and the boxes would otherwise keep the previous
    // user's rights.
    showUser(index);
}

void UserMaintenanceDialog::showUser(int index) {
    // Skipped while the list is refilled, while a new id is typed (so the boxes keep the add-mode
    // presets), and for index -1, which the combo reports when nothing is selected.
    if (m_updating || m_addMode || index < 0)
        return;
    Rights rights{};
    // A user that is not found, or a failure to read the list, leaves every right false instead of
    // raising an error.
    try {
        for (const auto& user : ListUsers())
            if (user.userId == m_userId->itemText(index).toStdString()) {
                rights = user.rights;
                break;
            }
    } catch (const std::exception&) {
    }
    m_password->clear();
    // Guarded so these setChecked calls do not reach boxToggled and apply the right rules to the
    // loaded values.
    m_updating = true;
    for (int i = 0; i < RightCount; ++i)
        m_boxes[i]->setChecked(rights[i]);
    m_updating = false;
    // The Administrator's rights are not editable here: every box is disabled and the caption
    // changes its text and colour.
    const bool administrator = m_userId->itemText(index) == QLatin1String(kAdministrator);
    for (QCheckBox* box : m_boxes)
        box->setEnabled(!administrator);
    m_caption->setText(administrator ? QString::fromLatin1(kAdministratorCaption) : QStringLiteral("Permissions"));
    m_caption->setStyleSheet(administrator ? QStringLiteral("QLabel { background: aqua; padding: 3px; }")
                                           : QStringLiteral("QLabel { background: lime; padding: 3px; }"));
}

void UserMaintenanceDialog::setAddMode(bool on) {
    m_addMode = on;
    // The cast gives both branches one pointer type.
    m_idStack->setCurrentWidget(on ? static_cast<QWidget*>(m_newUserId) : m_userId);
    // Save stays enabled in both modes; in add mode it stores the new id, and Cancel is the only
    // other way out.
    m_delete->setEnabled(!on);
    m_close->setEnabled(!on);
    m_add->setEnabled(!on);
    m_cancel->setEnabled(on);
}

void UserMaintenanceDialog::add() {
    setAddMode(true);
    m_newUserId->clear();
    m_password->clear();
    const Rights preset = NewUserRights();
    m_updating = true;
    for (int i = 0; i < RightCount; ++i) {
        // Re-enables the boxes, which showUser disables while the Administrator is shown.
        m_boxes[i]->setEnabled(true);
        m_boxes[i]->setChecked(preset[i]);
    }
    m_updating = false;
    m_caption->setText(QStringLiteral("Permissions"));
    m_caption->setStyleSheet(QStringLiteral("QLabel { background: lime; padding: 3px; }"));
    m_newUserId->setFocus();
}

void UserMaintenanceDialog::save() {
    // An empty box means "keep the current password" when editing; when adding, NewPasswordProblem
    // checks it.
    const std::string password = m_password->text().toStdString();
    QString select;
    try {
        if (m_addMode) {
            const std::string id = m_newUserId->text().toStdString();
            // The id is checked first, and only a valid id has its password checked; the first
            // problem found is shown.
            if (auto problem = UserIdProblem(id) ? UserIdProblem(id) : NewPasswordProblem(password)) {
                MessageBoxes::information(this, QString::fromStdString(*problem));
                return; // the dialog keeps what was typed, to be corrected
            }
            // A refusal from AddUser leaves select empty, so after the reload below the first id
            // is selected and what was typed is lost.
            if (auto refusal = AddUser(id, password, shownRights()))
                MessageBoxes::information(this, QString::fromStdString(*refusal));
            else
                select = m_newUserId->text();
        } else {
            select = m_userId->currentText();
            // nullopt leaves the stored password unchanged; any typed text replaces it.
            SaveUser(select.toStdString(), password.empty() ? std::nullopt : std::optional<std::string>(password),
                     shownRights());
        }
    } catch (const std::invalid_argument& e) {
        // A rejected value keeps add mode and every field as typed, so the user can correct it.
        MessageBoxes::information(this, QString::fromStdString(e.what()));
        return; // the dialog keeps what was typed
    } catch (const std::exception& e) {
        // a row that cannot be written leaves the list as it is
        MessageBoxes::information(this, QString::fromStdString(e.what()));
    }
    // Reached after a success, an AddUser refusal or a write failure: add mode ends and the list
    // is read again, selecting `select` when it is still listed.
    setAddMode(false);
    reload(select);
}

void UserMaintenanceDialog::remove() {
    const std::string id = m_userId->currentText().toStdString();
    // Checked before the confirmation question, so deleting the Administrator id is never offered.
    if (id == kAdministrator) {
        MessageBoxes::information(this, QStringLiteral("The Administrator id can not be deleted."));
        return;
    }
    if (MessageBoxes::question(this, QStringLiteral("Confirm Deletion Of User Id"),
                               QString::fromStdString(UserDeletionQuestion(id))) != MessageBoxes::Yes)
        return;
    try {
        // A failed delete is ignored; the reload shows whether the id is still there.
        DeleteUser(id);
    } catch (const std::exception&) {
    }
    setAddMode(false);
    // Reloads with no selection, so the first id is shown after a delete.
    reload();
}

void UserMaintenanceDialog::boxToggled(Right right) {
    // Ignores the toggles caused by this dialog's own setChecked calls, including the ones made
    // just below.
    if (m_updating)
        return;
    Rights rights = shownRights();
    // ApplyRightRules may set or clear other rights depending on the one toggled, and the whole
    // set is then written back.
    ApplyRightRules(rights, right);
    // Without the flag, each box that changes would emit toggled again and re-enter this method.
    m_updating = true;
    for (int i = 0; i < RightCount; ++i)
        m_boxes[i]->setChecked(rights[i]);
    m_updating = false;
}

} // namespace kelvane::ui
