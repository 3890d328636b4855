/*
 * Dialog that edits an item's minimum free disk space check: one megabyte box for the system
 * drive, and a folder with its own megabyte box for a chosen drive. Key presses in both megabyte
 * boxes pass through one shared event filter, which classifies each key and asks
 * MegabyteKeyAccepted whether to let it through. The constructor fills the boxes from
 * MinFreeDiskSpaceFromRecord. OK sends the edited values through AcceptMinFreeDiskSpace and writes
 * them into the record only when nothing is refused, so Cancel or a refusal leaves the record as
 * it was.
 */
#include "FreeSpaceDialog.h"

#include "editor/FreeSpace.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/MessageBoxes.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvane::ui {

namespace {

// Sorts a key press into the categories MegabyteKeyAccepted decides on. Navigation and editing
// keys are matched by key code first, so they count as Editing even when they carry control text.
// A key whose first character is missing or not printable is NoText. A single character from 0 to
// 9 is Digit, or KeypadDigit when typed on the keypad. Anything else, such as a letter or a text
// longer than one character, is OtherText.
MegabyteKey classify(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Delete:
        return MegabyteKey::Editing;
    default:
        break;
    }
    const QString text = event.text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return MegabyteKey::NoText;
    if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9'))
        return event.modifiers().testFlag(Qt::KeypadModifier) ? MegabyteKey::KeypadDigit : MegabyteKey::Digit;
    return MegabyteKey::OtherText;
}

// Stops a refused key before it types its character, so the box never holds it (and no other character has
// to be taken out again).
class MegabyteKeyFilter : public QObject {
public:
    // The filter is parented to the dialog, so Qt deletes it with the dialog; the dialog is also
    // the parent of the refusal message.
    explicit MegabyteKeyFilter(QWidget* dialog) : QObject(dialog), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only key presses are judged. Returning true consumes a refused press so the line edit
        // never receives it, and every other event goes on to the default handling.
        if (event->type() == QEvent::KeyPress && !MegabyteKeyAccepted(classify(*static_cast<QKeyEvent*>(event)))) {
            MessageBoxes::information(m_dialog, QString::fromLatin1(kOnlyNumbersMessage));
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_dialog;
};

// Builds one megabyte box that takes 18 characters at most, is wide enough for about 19 zero
// digits and is watched by the shared key filter passed in.
QLineEdit* megabyteBox(QWidget* parent, const char* name, const QString& hint, QObject* filter) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(hint);
    box->setMaxLength(18);
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 19);
    box->installEventFilter(filter);
    return box;
}

} // namespace

FreeSpaceDialog::FreeSpaceDialog(TSchedRecord& record, QWidget* parent) : QDialog(parent), m_record(record) {
    setWindowTitle(QStringLiteral("Minimum Required Free Disk Space For Scheduled Task To Run"));
    setObjectName(QStringLiteral("FreeSpaceDialog"));
    auto* filter = new MegabyteKeyFilter(this);
    auto* layout = new QVBoxLayout(this);

    auto* upper = new QGroupBox(this);
    upper->setObjectName(QStringLiteral("systemDrivePanel"));
    upper->setToolTip(QStringLiteral("The free space check on the drive the system is installed on."));
    auto* upperLayout = new QGridLayout(upper);
    m_windowsMegabytes = megabyteBox(
        upper, "windowsMegabytes",
        QStringLiteral("The item runs only when at least this many\nmegabytes are free on the drive the system\nis "
                       "installed on.  Leave it blank for no check."),
        filter);
    auto* location = new QLabel(QString::fromStdString(SystemDriveLocation()), upper);
    location->setObjectName(QStringLiteral("windowsLocation"));
    location->setToolTip(QStringLiteral("The folder whose drive is checked."));
    upperLayout->addWidget(
        new QLabel(QStringLiteral("Minimum Free Megabytes Of Disk Space On Drive Where Windows Is Installed:"), upper),
        0, 0);
    upperLayout->addWidget(m_windowsMegabytes, 0, 1);
    upperLayout->addWidget(new QLabel(QStringLiteral("Location Of Where Windows Is Installed On This PC:"), upper), 1,
                           0);
    upperLayout->addWidget(location, 1, 1);
    layout->addWidget(upper);

    auto* lower = new QGroupBox(this);
    lower->setObjectName(QStringLiteral("userDrivePanel"));
    lower->setToolTip(QStringLiteral("The free space check on the drive of a folder you choose."));
    auto* lowerLayout = new QGridLayout(lower);
    m_directory = new QLineEdit(lower);
    m_directory->setObjectName(QStringLiteral("directory"));
    m_directory->setToolTip(QStringLiteral("A folder on the drive to check.  Leave it blank\nfor no check."));
    auto* browseButton = new QPushButton(QStringLiteral("..."), lower);
    browseButton->setObjectName(QStringLiteral("browseDirectory"));
    browseButton->setToolTip(QStringLiteral("Choose the folder from a list."));
    m_directoryMegabytes = megabyteBox(
        lower, "directoryMegabytes",
        QStringLiteral("The item runs only when at least this many\nmegabytes are free on the drive of the folder\n"
                       "above."),
        filter);
    lowerLayout->addWidget(
        new QLabel(QStringLiteral("Directory On Disk Drive To Perform Minimum Disk Space Check"), lower), 0, 0, 1, 2);
    lowerLayout->addWidget(m_directory, 1, 0);
    lowerLayout->addWidget(browseButton, 1, 1);
    lowerLayout->addWidget(
        new QLabel(QStringLiteral("Minimum Free Megabytes Of Disk Space On User Defined Drive:"), lower), 2, 0);
    lowerLayout->addWidget(m_directoryMegabytes, 2, 1);
    layout->addWidget(lower);

    auto* buttons = new QHBoxLayout;
    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("ok"));
    // OK is the dialog's default button, so Enter pressed in a box runs the same checks as
    // clicking it.
    okButton->setDefault(true);
    okButton->setToolTip(QStringLiteral("Keeps these settings for the scheduled item."));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setToolTip(QStringLiteral("Closes this window and keeps the settings\nas they were."));
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("help"));
    help->setToolTip(QStringLiteral("Shows the help for this window."));
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &FreeSpaceDialog::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(browseButton, &QPushButton::clicked, this, &FreeSpaceDialog::browse);
    connect(help, &QPushButton::clicked, this, [this] { showHelp(QStringLiteral("Minimum_Hard_Disk_Space"), this); });

    // The boxes start from the record's stored check, and both megabyte values pass through
    // MegabytesShown for display.
    const TMinFreeDiskSpaceInfo info = MinFreeDiskSpaceFromRecord(m_record);
    m_windowsMegabytes->setText(QString::fromStdString(MegabytesShown(info.windowsMegabytes)));
    m_directory->setText(QString::fromStdString(info.directory));
    m_directoryMegabytes->setText(QString::fromStdString(MegabytesShown(info.directoryMegabytes)));
}

void FreeSpaceDialog::browse() {
    // An empty or blank folder box starts the chooser at the filesystem root; otherwise it starts
    // at the trimmed text.
    const QString start = m_directory->text().trimmed().isEmpty() ? QStringLiteral("/") : m_directory->text().trimmed();
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Directory On Disk Drive To Perform Minimum Disk Space Check"), start);
    // A cancelled chooser returns an empty string, which leaves the box as it was.
    if (!chosen.isEmpty())
        m_directory->setText(chosen);
}

void FreeSpaceDialog::ok() {
    // Starts from the record's current info, then overwrites the three fields this dialog edits
    // with the raw text of its boxes.
    TMinFreeDiskSpaceInfo info = MinFreeDiskSpaceFromRecord(m_record);
    info.windowsMegabytes = m_windowsMegabytes->text().toStdString();
    info.directory = m_directory->text().toStdString();
    info.directoryMegabytes = m_directoryMegabytes->text().toStdString();
    // A refusal names the field it objects to: its message is shown, focus moves to that box, and
    // the dialog stays open without touching the record.
    if (auto refusal = AcceptMinFreeDiskSpace(info)) {
        MessageBoxes::information(this, QString::fromStdString(refusal->message));
        switch (refusal->field) {
        case FreeSpaceField::WindowsMegabytes:
            m_windowsMegabytes->setFocus();
            break;
        case FreeSpaceField::Directory:
            m_directory->setFocus();
            break;
        case FreeSpaceField::DirectoryMegabytes:
            m_directoryMegabytes->setFocus();
            break;
        }
        return;
    }
    // Only a set of values that was not refused reaches the record, and only then does the dialog
    // close as accepted.
    MinFreeDiskSpaceToRecord(info, m_record);
    accept();
}

} // namespace kelvane::ui
