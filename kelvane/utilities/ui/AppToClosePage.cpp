/*
 * Builds one page of the applications-to-close editor and moves an AppToClose record into and out
 * of its controls. The constructor lays out a grid: the title-bar text with its case and match
 * lists, the task-list text with its own pair, a hidden program-file line, and a force-level row.
 * Each Yes/No and Exact/Partial list keeps "Yes" and "Exact" at index 0, and load and store both
 * map index 0 to true, so the two stay inverse for those fields. Every widget is created with this
 * page as its parent, so Qt deletes them together with the page.
 */
#include "AppToClosePage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace kelvane::ui {

namespace {

// Both helpers set an object name and a tooltip, so each control and its caption can carry the
// same hint.
QComboBox* list(QWidget* parent, const char* name, const QStringList& entries, const QString& hint) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(entries);
    box->setToolTip(hint);
    return box;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* shown = new QLabel(text, parent);
    shown->setObjectName(QLatin1String(name));
    shown->setToolTip(hint);
    return shown;
}

constexpr const char* kCaseHint = "Yes: upper and lower case letters must match.\nNo: letter case is ignored.";
constexpr const char* kMatchHint = "Exact: the whole text must match.\nPartial: the text may be found anywhere\n"
                                   "in the window's title.";

// The order matters: load and store treat index 0 as true, so "Yes" and "Exact" must stay first.
QStringList caseEntries() {
    return {QStringLiteral("Yes"), QStringLiteral("No")};
}

QStringList matchEntries() {
    return {QStringLiteral("Exact"), QStringLiteral("Partial")};
}

} // namespace

AppToClosePage::AppToClosePage(int number, QWidget* parent) : QWidget(parent) {
    // The page's number goes into its object name, so 3 gives "PageApplication3".
    setObjectName(QStringLiteral("PageApplication%1").arg(number));
    auto* layout = new QGridLayout(this);
    const QString caseText = QStringLiteral("Case Sensitive");
    const QString matchText = QStringLiteral("Text Match");
    const QString caseHint = QString::fromLatin1(kCaseHint);
    const QString matchHint = QString::fromLatin1(kMatchHint);

    const QString titleHint = QStringLiteral("Type the text shown in the title bar\nof the application's main "
                                             "window.\nLeave it blank to leave this text unused.");
    layout->addWidget(
        label(this, "LabelTitle", QStringLiteral("Text In Title Bar Of Application's Main Window"), titleHint), 0, 0);
    layout->addWidget(label(this, "LabelTitleCase", caseText, caseHint), 0, 1);
    layout->addWidget(label(this, "LabelTitleMatch", matchText, matchHint), 0, 2);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("EditTitle"));
    m_title->setToolTip(titleHint);
    m_titleCase = list(this, "ComboBoxTitleCase", caseEntries(), caseHint);
    m_titleMatch = list(this, "ComboBoxTitleMatch", matchEntries(), matchHint);
    layout->addWidget(m_title, 1, 0);
    layout->addWidget(m_titleCase, 1, 1);
    layout->addWidget(m_titleMatch, 1, 2);

    const QString taskHint = QStringLiteral("Type the text the application shows\nin the task list.\nLeave it "
                                            "blank to leave this text unused.");
    layout->addWidget(label(this, "LabelTask", QStringLiteral("Text Application Displays In Task List"), taskHint), 2,
                      0);
    layout->addWidget(label(this, "LabelTaskCase", caseText, caseHint), 2, 1);
    layout->addWidget(label(this, "LabelTaskMatch", matchText, matchHint), 2, 2);
    m_task = new QLineEdit(this);
    m_task->setObjectName(QStringLiteral("EditTask"));
    m_task->setToolTip(taskHint);
    m_taskCase = list(this, "ComboBoxTaskCase", caseEntries(), caseHint);
    m_taskMatch = list(this, "ComboBoxTaskMatch", matchEntries(), matchHint);
    layout->addWidget(m_task, 3, 0);
    layout->addWidget(m_taskCase, 3, 1);
    layout->addWidget(m_taskMatch, 3, 2);

    // The program-file line is kept but hidden: this version stores no program file.
    const QString fileHint = QStringLiteral("The name of the application's program file.");
    auto* fileLabel =
        label(this, "LabelAppFile", QStringLiteral("Name Of Application Program File (i.e. myapp.exe)"), fileHint);
    auto* fileBox = new QLineEdit(this);
    fileBox->setObjectName(QStringLiteral("EditAppFile"));
    fileBox->setToolTip(fileHint);
    auto* fileCase = list(this, "ComboBoxAppCase", caseEntries(), caseHint);
    auto* fileMatch = list(this, "ComboBoxAppMatch", matchEntries(), matchHint);
    layout->addWidget(fileLabel, 4, 0);
    layout->addWidget(fileBox, 5, 0);
    layout->addWidget(fileCase, 5, 1);
    layout->addWidget(fileMatch, 5, 2);
    // The hidden widgets still occupy their grid cells; load and store never touch them, so they
    // carry no value into or out of AppToClose.
    for (QWidget* hidden : {static_cast<QWidget*>(fileLabel), static_cast<QWidget*>(fileBox),
                            static_cast<QWidget*>(fileCase), static_cast<QWidget*>(fileMatch)})
        hidden->hide();

    const QString forceHint = QStringLiteral("Low: the application's windows are asked to close.\nMedium: they are "
                                             "asked to close, then the\napplication is asked to quit.");
    auto* forceRow = new QHBoxLayout;
    auto* forceLabel = label(this, "LabelForceLevel", QStringLiteral("Force Level:"), forceHint);
    QStringList forceEntries;
    // The list follows kForceLevelNames in order, so a combo index is also the level that store
    // returns.
    for (const char* name : kForceLevelNames)
        forceEntries << QString::fromLatin1(name);
    m_force = list(this, "ComboBoxForceLevel", forceEntries, forceHint);
    forceLabel->setBuddy(m_force);
    forceRow->addWidget(forceLabel);
    forceRow->addWidget(m_force);
    forceRow->addStretch();
    // The force row spans all three columns; stretching row 7 keeps the controls at the top, and
    // stretching column 0 gives the spare width to the text boxes.
    layout->addLayout(forceRow, 6, 0, 1, 3);
    layout->setRowStretch(7, 1);
    layout->setColumnStretch(0, 1);
}

void AppToClosePage::load(const AppToClose& app) {
    m_title->setText(QString::fromStdString(app.title));
    m_titleCase->setCurrentIndex(app.titleCase ? 0 : 1);
    m_titleMatch->setCurrentIndex(app.titleExact ? 0 : 1);
    m_task->setText(QString::fromStdString(app.task));
    m_taskCase->setCurrentIndex(app.taskCase ? 0 : 1);
    m_taskMatch->setCurrentIndex(app.taskExact ? 0 : 1);
    // Only two entries are selected here: a stored level of 0 selects the first and any other
    // value the second.
    m_force->setCurrentIndex(app.forceLevel == 0 ? 0 : 1);
}

AppToClose AppToClosePage::store() const {
    AppToClose app;
    app.title = m_title->text().toStdString();
    app.titleCase = m_titleCase->currentIndex() == 0;
    app.titleExact = m_titleMatch->currentIndex() == 0;
    app.task = m_task->text().toStdString();
    app.taskCase = m_taskCase->currentIndex() == 0;
    app.taskExact = m_taskMatch->currentIndex() == 0;
    // The index is returned as the level, so the order of kForceLevelNames decides the number
    // stored.
    app.forceLevel = m_force->currentIndex();
    return app;
}

} // namespace kelvane::ui
