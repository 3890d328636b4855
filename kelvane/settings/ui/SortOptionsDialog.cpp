/*
 * Builds the main-window sort dialog from radio-button groups whose ids stand for the values of
 * SortSettings. The constructor checks the button that matches each field of the current settings.
 * chosen() reads the checked ids back and fills any gap with a default. Apply hands chosen() to
 * the callback each time it is pressed and keeps the dialog open. Close rejects the dialog without
 * calling the callback.
 */
#include "SortOptionsDialog.h"

#include "shell/ui/HelpWindow.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kelvane::ui {

namespace {

// The radio button's label and its tooltip.
struct Choice {
    QString text;
    QString hint;
};

// Ids start at 1 in the order of the choices, so a SortSettings value is the 1-based position of
// its choice. Object names join name and id, as in "order3". The group is a child of owner, not of
// box, and box must have no layout yet, since one is installed here.
QButtonGroup* radioGroup(QGroupBox* box, const std::vector<Choice>& choices, const char* name, QObject* owner) {
    auto* group = new QButtonGroup(owner);
    auto* layout = new QVBoxLayout(box);
    int id = 1;
    for (const Choice& c : choices) {
        auto* radio = new QRadioButton(c.text, box);
        radio->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(id));
        radio->setToolTip(c.hint);
        group->addButton(radio, id++);
        layout->addWidget(radio);
    }
    layout->addStretch();
    return group;
}

// One of the three placement pages: bottom (1), top (2), follow the sort order (3).
QButtonGroup* placementPage(QTabWidget* tabs, const char* page, const char* groupTitle, const char* kind,
                            const char* name, QObject* owner) {
    auto* widget = new QWidget(tabs);
    auto* layout = new QVBoxLayout(widget);
    auto* box = new QGroupBox(QString::fromLatin1(groupTitle), widget);
    layout->addWidget(box);
    const QString k = QString::fromLatin1(kind);
    // Every page gets the same three labels in the same order, so ids 1 to 3 mean the same
    // placement for suspended, will-not-run and by-request items. kind changes only the tooltips.
    QButtonGroup* group = radioGroup(
        box,
        {{QStringLiteral("Displayed At Bottom"), "Places all " + k + " items at the bottom\nof the sorted list."},
         {QStringLiteral("Displayed At Top"), "Places all " + k + " items at the top\nof the sorted list."},
         {QStringLiteral("Follow Sort Order Settings"),
          "Allows for " + k + " items to be sorted\nwith all other entries."}},
        name, owner);
    tabs->addTab(widget, QString::fromLatin1(page));
    return group;
}

} // namespace

SortOptionsDialog::SortOptionsDialog(const SortSettings& current, std::function<void(const SortSettings&)> apply,
                                     QWidget* parent)
    : QDialog(parent), m_apply(std::move(apply)) {
    setWindowTitle(QStringLiteral("Sort Options For Main Window"));
    setObjectName(QStringLiteral("SortOptionsDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setUsesScrollButtons(false); // every page's tab in full
    layout->addWidget(tabs);

    auto* orderPage = new QWidget(tabs);
    auto* orderLayout = new QHBoxLayout(orderPage);
    auto* sorts = new QGroupBox(QStringLiteral("Pre-Defined Property Sorts"), orderPage);
    // The six orders get ids 1 to 6 in this order; reordering them would change what a stored
    // order value selects.
    m_order = radioGroup(
        sorts,
        {{"Record Number - The order items were created.", "Sorts items into the order that they\nwere created."},
         {"By Title, Next Run", "Sorts items by title followed by\nthe date and time of the next run."},
         {"By Schedule Type, Next Run", "Sorts items by schedule type followed by\nthe date and time of the next run."},
         {"By Next Run - Year, Month, Day, Hour, Min",
          "Sorts items by date and time of next run\nusing a format of year, month, day, \nhour, and minute during "
          "the sort."},
         {"By Next Run - Hour, Year, Month, Day, Min",
          "Sorts items by date and time of next run\nusing a format of hour, year, month, \nday, and minute during "
          "the sort.  This is\nhelpful to see all items that are\nscheduled to run by the hour\neven though items "
          "are scheduled\nto run on different days."},
         {"By Next Run - Weekday, Year, Month, Hour, Min",
          "Sorts items by date and time of next run\nusing a format of weekday, hour, year, month, \nday, and minute "
          "during the sort.  This is\nhelpful to see all items that are\nscheduled to run by the day of week\neven "
          "though items are scheduled\nto run on different days."}},
        "order", this);
    auto* direction = new QGroupBox(QStringLiteral("Sort Order"), orderPage);
    // Id 1 is ascending and id 2 descending, the mapping chosen() and the constructor both rely
    // on.
    m_direction = radioGroup(direction, {{"Ascending", ""}, {"Decending", ""}}, "direction", this);
    orderLayout->addWidget(sorts, 1);
    orderLayout->addWidget(direction);
    tabs->addTab(orderPage, QStringLiteral("Sort Order"));

    m_suspended = placementPage(tabs, "Suspended Items", "Display Of Suspended Items", "SUSPENDED", "suspended", this);
    m_willNotRun =
        placementPage(tabs, "Will Not Run Items", "Display Of Will Not Run Items", "WILL NOT RUN", "willNotRun", this);
    // Each doubled backslash in the literal shows as one backslash on screen.
    m_byRequest = placementPage(tabs, "Run\\Open By User Request Only", "Display Of Run\\Open By User Request Only",
                                "USER DECIDES", "byRequest", this);

    auto* buttons = new QHBoxLayout;
    auto* applyButton = new QPushButton(QStringLiteral("Apply"), this);
    applyButton->setObjectName(QStringLiteral("apply"));
    applyButton->setDefault(true);
    applyButton->setToolTip(QStringLiteral("Immediately applies the sort settings from\nthis window onto the main "
                                           "Kelvane window.\nSort settings are also saved."));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    buttons->addStretch();
    buttons->addWidget(applyButton);
    buttons->addWidget(close);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    // Each click passes a fresh reading of the buttons. The dialog stays open, so Apply can be
    // pressed several times.
    connect(applyButton, &QPushButton::clicked, this, [this] { m_apply(chosen()); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { showHelp(QStringLiteral("Sorting_The_Main_Window"), this); });

    // A value with no matching id, such as 0 or 7, leaves the group with nothing checked, and
    // chosen() then falls back to its default.
    auto check = [](QButtonGroup* group, int id) {
        if (QAbstractButton* b = group->button(id))
            b->setChecked(true);
    };
    check(m_order, current.order);
    // true maps to button 1 and false to button 2.
    check(m_direction, current.ascending ? 1 : 2);
    check(m_suspended, current.suspended);
    check(m_willNotRun, current.willNotRun);
    check(m_byRequest, current.byUserRequest);
}

SortSettings SortOptionsDialog::chosen() const {
    SortSettings s;
    // checkedId() is -1 when no button is checked, so an empty group gives order 1 and placement
    // 3, follow the sort order. Example: a stored order of 9 opens with no order checked, and
    // Apply sends 1.
    s.order = m_order->checkedId() > 0 ? m_order->checkedId() : 1;
    // Anything but descending being checked, including nothing checked, counts as ascending.
    s.ascending = m_direction->checkedId() != 2;
    s.suspended = m_suspended->checkedId() > 0 ? m_suspended->checkedId() : 3;
    s.willNotRun = m_willNotRun->checkedId() > 0 ? m_willNotRun->checkedId() : 3;
    s.byUserRequest = m_byRequest->checkedId() > 0 ? m_byRequest->checkedId() : 3;
    return s;
}

} // namespace kelvane::ui
