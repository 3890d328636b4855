/*
 * Edits one item's list of include or exclude dates in memory and writes it back only when Save
 * List is pressed. The constructor builds four tabs of ways to add entries (a date or range, a
 * month and day of every year, a whole month, and the date library), one view of the list (a
 * two-column grid for include, a list widget for exclude) and reads the item's current dates into
 * m_list. Every change goes through m_list and is followed by showList, which rebuilds the view
 * from m_list.entries(), so view row i is entry i. m_appliedStyle holds one flag per entry, kept
 * the same length as the entries by every add, delete and load. Closing with unsaved changes asks
 * first.
 */
#include "DateListBuilderDialog.h"

#include "IniFile.h"
#include "editor/ui/DateLibraryDialogs.h"
#include "editor/ui/EditorPage.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/Hints.h"
#include "shell/ui/MessageBoxes.h"
#include "store/ItemDraft.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <set>

namespace kelvane::ui {

namespace {

// The order matters: combo index + 1 is used as the month number, so index 0 is month 1.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

QPushButton* button(QWidget* parent, const char* text, const char* name, const char* tip) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromLatin1(tip));
    return b;
}

// Starts at today's date and pops up a calendar.
QDateEdit* datePicker(QWidget* parent, const char* name) {
    auto* edit = new QDateEdit(toQDate(Now()), parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    edit->setToolTip(QStringLiteral("The day to add."));
    return edit;
}

// Fills items 0 to 11 from kMonths, so currentIndex() + 1 gives months 1 to 12.
QComboBox* monthList(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(QStringLiteral("The month."));
    for (const char* month : kMonths)
        box->addItem(QString::fromLatin1(month));
    return box;
}

} // namespace

// `kind` decides the window title, which tabs get time pickers, which view shows the list, and
// which dates are loaded and saved; `mode` only reaches SaveItemDates.
DateListBuilderDialog::DateListBuilderDialog(DateListKind kind, std::int32_t recNo, EditorMode mode, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_recNo(recNo), m_mode(mode) {
    const bool include = kind == DateListKind::Include;
    setObjectName(include ? QStringLiteral("TFormDatesToInclude") : QStringLiteral("TFormDatesToExclude"));
    setWindowTitle(include ? QStringLiteral("Custom Dates To Run List Builder")
                           : QStringLiteral("Dates To Exclude List Builder"));
    auto* layout = new QVBoxLayout(this);

    // A time picker beside every add of the include builder, at the current time without seconds.
    auto timePicker = [&](QWidget* parentWidget, const char* name) -> QTimeEdit* {
        // The exclude builder gets no time pickers; each later use checks for null, and timeOf
        // turns a missing picker into time 0.
        if (!include)
            return nullptr;
        auto* edit = new QTimeEdit(toQTime(Now()), parentWidget);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setDisplayFormat(QStringLiteral("HH:mm"));
        edit->setToolTip(QStringLiteral("The time the item runs on the date."));
        return edit;
    };

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("Tabs"));
    auto* specific = new QWidget(tabs);
    auto* specificGrid = new QGridLayout(specific);
    m_single = datePicker(specific, "DateSingle");
    m_singleTime = timePicker(specific, "TimeSingle");
    auto* addSingle = button(specific, "Add Single Date To List", "ButtonAddSingle", "Add the day to the list.");
    m_from = datePicker(specific, "DateFrom");
    m_to = datePicker(specific, "DateTo");
    m_rangeTime = timePicker(specific, "TimeRange");
    auto* addRange = button(specific, "Add Range Of Dates To List", "ButtonAddRange",
                            "Add every day from the From date to the To date.");
    specificGrid->addWidget(new QLabel(QStringLiteral("Date:"), specific), 0, 0);
    specificGrid->addWidget(m_single, 0, 1);
    // Labels are laid out only beside time pickers that exist, leaving the exclude builder's grid
    // cells empty.
    if (m_singleTime) {
        specificGrid->addWidget(new QLabel(QStringLiteral("Time:"), specific), 0, 2);
        specificGrid->addWidget(m_singleTime, 0, 3);
    }
    specificGrid->addWidget(addSingle, 0, 4);
    specificGrid->addWidget(new QLabel(QStringLiteral("From:"), specific), 1, 0);
    specificGrid->addWidget(m_from, 1, 1);
    specificGrid->addWidget(new QLabel(QStringLiteral("To:"), specific), 1, 2);
    specificGrid->addWidget(m_to, 1, 3);
    specificGrid->addWidget(addRange, 1, 4);
    if (m_rangeTime) {
        specificGrid->addWidget(new QLabel(QStringLiteral("Time For Date Range:"), specific), 2, 2);
        specificGrid->addWidget(m_rangeTime, 2, 3);
    }
    tabs->addTab(specific, QStringLiteral("Specific Dates"));
    // SpecificDateEntry combines the picked date with the picked time (0 in the exclude builder)
    // into one value.
    connect(addSingle, &QPushButton::clicked, this,
            [this] { addEntry(SpecificDateEntry(fromQDate(m_single->date()), timeOf(m_singleTime))); });
    connect(addRange, &QPushButton::clicked, this, &DateListBuilderDialog::addRange);

    auto* monthDay = new QWidget(tabs);
    auto* monthDayRow = new QHBoxLayout(monthDay);
    m_month = monthList(monthDay, "ComboBoxMonth");
    m_day = new QComboBox(monthDay);
    m_day->setObjectName(QStringLiteral("ComboBoxDay"));
    m_day->setToolTip(QStringLiteral("The day of the month, every year."));
    m_monthDayTime = timePicker(monthDay, "TimeMonthDay");
    auto* addMonthDay = button(monthDay, "Add To List", "ButtonAddMonthDay", "Add this day of every year.");
    monthDayRow->addWidget(m_month);
    monthDayRow->addWidget(m_day);
    if (m_monthDayTime)
        monthDayRow->addWidget(m_monthDayTime);
    monthDayRow->addWidget(addMonthDay);
    monthDayRow->addStretch(1);
    tabs->addTab(monthDay, QStringLiteral("Month, Day Only"));
    connect(m_month, &QComboBox::currentIndexChanged, this, &DateListBuilderDialog::fillDays);
    // MonthDayEntry returns nothing when the month and day can't be kept; that case shows
    // kFebruary29Message and adds nothing.
    connect(addMonthDay, &QPushButton::clicked, this, [this] {
        const auto entry =
            MonthDayEntry(m_month->currentIndex() + 1, m_day->currentIndex() + 1, timeOf(m_monthDayTime));
        if (!entry) {
            MessageBoxes::information(this, QString::fromLatin1(kFebruary29Message));
            return;
        }
        addEntry(*entry);
    });
    // Called once here because setting up the month list does not fire currentIndexChanged, so the
    // day list would otherwise stay empty.
    fillDays();

    auto* wholeMonth = new QWidget(tabs);
    auto* wholeMonthRow = new QHBoxLayout(wholeMonth);
    m_wholeMonth = monthList(wholeMonth, "ComboBoxWholeMonth");
    m_wholeMonthTime = timePicker(wholeMonth, "TimeWholeMonth");
    auto* addWholeMonth = button(wholeMonth, "Add To List", "ButtonAddWholeMonth", "Add every day of the month.");
    wholeMonthRow->addWidget(m_wholeMonth);
    if (m_wholeMonthTime)
        wholeMonthRow->addWidget(m_wholeMonthTime);
    wholeMonthRow->addWidget(addWholeMonth);
    wholeMonthRow->addStretch(1);
    tabs->addTab(wholeMonth, include ? QStringLiteral("All Days In A Month") : QStringLiteral("Entire Month"));
    connect(addWholeMonth, &QPushButton::clicked, this,
            [this] { addEntry(WholeMonthEntry(m_wholeMonth->currentIndex() + 1, timeOf(m_wholeMonthTime))); });

    auto* library = new QWidget(tabs);
    auto* libraryRow = new QHBoxLayout(library);
    auto* load = button(library, "Load From Library", "ButtonLoadFromLibrary", "Add the dates of a saved list.");
    auto* store = button(library, "Save Current List To Library", "ButtonSaveToLibrary",
                         "Keep this list in the library under a name, for other items.");
    libraryRow->addWidget(load);
    libraryRow->addWidget(store);
    libraryRow->addStretch(1);
    tabs->addTab(library, QStringLiteral("Date Library"));
    connect(load, &QPushButton::clicked, this, &DateListBuilderDialog::loadFromLibrary);
    connect(store, &QPushButton::clicked, this, &DateListBuilderDialog::saveToLibrary);
    layout->addWidget(tabs);

    if (include) {
        // Two read-only columns; selection works on whole rows and can span several.
        m_grid = new QTableWidget(0, 2, this);
        m_grid->setObjectName(QStringLiteral("GridDates"));
        m_grid->setHorizontalHeaderLabels(
            {QStringLiteral("Scheduled Run Date And Time"), QStringLiteral("Description")});
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_grid->horizontalHeader()->setStretchLastSection(true);
        m_grid->setColumnWidth(0, 260);
        m_grid->setToolTip(QStringLiteral("The dates and times the item runs on."));
        layout->addWidget(m_grid, 1);
        // m_description is created further down; this runs only on later selection changes. With
        // exactly one row selected its description is put in the box for editing; a multiple
        // selection leaves the box as it was.
        connect(m_grid, &QTableWidget::itemSelectionChanged, this, [this] {
            const auto positions = selectedPositions();
            if (positions.size() == 1)
                m_description->setText(q(m_list.entries()[positions.front()].description));
        });
    } else {
        m_lines = new QListWidget(this);
        m_lines->setObjectName(QStringLiteral("ListDates"));
        m_lines->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_lines->setToolTip(QStringLiteral("The dates the item does not run on."));
        layout->addWidget(m_lines, 1);
        // The same rule as the grid: a single selected line loads its description into the box.
        connect(m_lines, &QListWidget::itemSelectionChanged, this, [this] {
            const auto positions = selectedPositions();
            if (positions.size() == 1)
                m_description->setText(q(m_list.entries()[positions.front()].description));
        });
    }

    auto* descriptionRow = new QHBoxLayout;
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("EditDescription"));
    m_description->setMaxLength(100);
    m_description->setToolTip(QStringLiteral("A note on the selected dates."));
    auto* apply = button(this, "Apply Description To Selected Date(s)", "ButtonApplyDescription",
                         "Give the selected dates this description; an empty box removes it.");
    descriptionRow->addWidget(new QLabel(QStringLiteral("Description:"), this));
    descriptionRow->addWidget(m_description, 1);
    descriptionRow->addWidget(apply);
    layout->addLayout(descriptionRow);
    connect(apply, &QPushButton::clicked, this, &DateListBuilderDialog::applyDescription);

    auto* buttons = new QHBoxLayout;
    auto* deleteSelectedButton = button(this, "Delete Selected", "ButtonDeleteSelected", "Remove the selected dates.");
    auto* deleteAllButton = button(this, "Delete All", "ButtonDeleteAll", "Remove every date.");
    auto* saveButton = button(this, "Save List", "ButtonSaveList", "Keep this list for the item.");
    auto* closeButton = button(this, "&Close", "ButtonClose", "Close the builder.");
    auto* hints = button(this, "Hints", "ButtonHints", "Switch these pop-up hints off or on.");
    auto* help = button(this, "Help", "ButtonHelp", "Help on this window.");
    for (QPushButton* b : {deleteSelectedButton, deleteAllButton, saveButton, closeButton, hints, help})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(deleteSelectedButton, &QPushButton::clicked, this, &DateListBuilderDialog::deleteSelected);
    connect(deleteAllButton, &QPushButton::clicked, this, &DateListBuilderDialog::deleteAll);
    connect(saveButton, &QPushButton::clicked, this, &DateListBuilderDialog::save);
    connect(closeButton, &QPushButton::clicked, this, &DateListBuilderDialog::reject);
    connect(hints, &QPushButton::clicked, this, [this] { MessageBoxes::information(this, ToggleHints()); });
    connect(help, &QPushButton::clicked, this, [this, include] {
        showHelp(include ? QStringLiteral("Custom_List_Of_Dates_And_Times_Builder")
                         : QStringLiteral("Dates_To_Exclude_List_Builder"),
                 this);
    });

    // The item's dates are appended to the still empty m_list.
    try {
        m_list.append(InItemDraft(recNo, [&] { return LoadItemDates(kind, recNo); }));
    } catch (const std::exception& e) {
        MessageBoxes::information(this, QStringLiteral("The list of the item could not be read: ") +
                                            QString::fromUtf8(e.what()));
        saveButton->setEnabled(false); // an empty list must not be saved over the real one
        // m_listRead records that the builder is working on an empty list rather than the item's
        // own.
        m_listRead = false;
    }
    // Marking the loaded list as saved makes changed() false until the user edits it, so an
    // untouched builder closes without asking.
    m_list.markSaved();
    // One false flag per loaded entry, so the flags start the same length as the entries.
    m_appliedStyle.assign(m_list.count(), false);
    showList();
    resize(760, 560);
}

// A missing picker gives time 0, so entries from the exclude builder carry no time part.
TDateTime DateListBuilderDialog::timeOf(const QTimeEdit* edit) const {
    return edit ? fromQTime(edit->time()) : 0;
}

void DateListBuilderDialog::fillDays() {
    // Other months take their length in the current year, for example April gives 30 days.
    const int month = m_month->currentIndex() + 1;
    // February always offers its 29th, which the add then refuses with a reason.
    const int days = month == 2 ? 29 : DaysInMonthOf(month, DecodeDateTime(Now()).year);
    // The old index is read before clear() resets it. With day 31 chosen (index 30) and April
    // picked, clamp(30, 0, 29) keeps day 30.
    const int keep = m_day->currentIndex();
    m_day->clear();
    for (int d = 1; d <= days; ++d)
        m_day->addItem(QString::number(d));
    m_day->setCurrentIndex(std::clamp(keep, 0, days - 1));
}

void DateListBuilderDialog::addEntry(TDateTime value) {
    // add returns false when the list has no room; the flag is pushed only after a successful add,
    // keeping both lengths equal.
    if (!m_list.add(value)) {
        MessageBoxes::information(this, QString::fromLatin1(kDateListFullMessage));
        return;
    }
    m_appliedStyle.push_back(false);
    showList();
}

void DateListBuilderDialog::addRange() {
    // addRange can add some days and still return a problem, so the flags are resized to whatever
    // count results and the list is shown before the problem is reported.
    const auto problem =
        m_list.addRange(m_kind, fromQDate(m_from->date()), fromQDate(m_to->date()), timeOf(m_rangeTime));
    m_appliedStyle.resize(m_list.count(), false);
    showList();
    if (problem)
        MessageBoxes::information(this, q(*problem));
}

// Rebuilds the whole view from the entries each time, so view row i always shows entry i.
void DateListBuilderDialog::showList() {
    const auto& entries = m_list.entries();
    if (m_lines) {
        m_lines->clear();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // In the exclude list a description follows the date after " > ", or after "  >  "
            // with two spaces on each side when its flag is set, that is when it was applied in
            // this session.
            QString line = q(DateEntryText(m_kind, entries[i].date));
            if (!entries[i].description.empty())
                line +=
                    (i < m_appliedStyle.size() && m_appliedStyle[i] ? QStringLiteral("  >  ") : QStringLiteral(" > ")) +
                    q(entries[i].description);
            m_lines->addItem(line);
        }
    } else {
        // The grid takes its row count from the entries and gets new items for both columns of
        // every row.
        m_grid->setRowCount(static_cast<int>(entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            m_grid->setItem(static_cast<int>(i), 0, new QTableWidgetItem(q(DateEntryText(m_kind, entries[i].date))));
            m_grid->setItem(static_cast<int>(i), 1, new QTableWidgetItem(q(entries[i].description)));
        }
    }
}

// Collects the selected rows in a std::set, which removes duplicates and returns them in ascending
// order; deleteSelected relies on that order.
std::vector<std::size_t> DateListBuilderDialog::selectedPositions() const {
    std::set<std::size_t> rows;
    if (m_lines) {
        for (const QModelIndex& index : m_lines->selectionModel()->selectedIndexes())
            rows.insert(static_cast<std::size_t>(index.row()));
    } else {
        for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
            rows.insert(static_cast<std::size_t>(index.row()));
    }
    return {rows.begin(), rows.end()};
}

// An empty box applies an empty text, which removes the description; the selected entries' flags
// are set either way.
void DateListBuilderDialog::applyDescription() {
    const std::string text = m_description->text().toStdString();
    const auto positions = selectedPositions();
    m_list.setDescription(positions, text);
    for (std::size_t p : positions)
        if (p < m_appliedStyle.size())
            m_appliedStyle[p] = true;
    showList();
}

void DateListBuilderDialog::deleteSelected() {
    const auto positions = selectedPositions();
    if (positions.empty())
        return;
    // Only the exclude builder asks before deleting; the include builder deletes at once.
    if (m_kind == DateListKind::Exclude &&
        MessageBoxes::question(this, windowTitle(),
                               QStringLiteral("Clear selected exclusion dates from above list?")) != MessageBoxes::Yes)
        return;
    m_list.remove(positions);
    // Flags are erased from the highest position down, so each erase leaves the lower positions
    // still to come unshifted: for positions {1, 3}, 3 goes first, then 1.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
        if (*it < m_appliedStyle.size())
            m_appliedStyle.erase(m_appliedStyle.begin() + static_cast<std::ptrdiff_t>(*it));
    showList();
}

void DateListBuilderDialog::deleteAll() {
    // As with deleteSelected, only the exclude builder asks first.
    if (m_kind == DateListKind::Exclude &&
        MessageBoxes::question(this, windowTitle(), QStringLiteral("Clear all exclusion dates from above list?")) !=
            MessageBoxes::Yes)
        return;
    m_list.clear();
    m_appliedStyle.clear();
    showList();
}

// The whole list is written for the item; a returned problem keeps the dialog open with the list
// still marked as changed.
void DateListBuilderDialog::save() {
    if (auto problem = InItemDraft(
            m_recNo, [&] { return SaveItemDates(m_kind, m_recNo, m_list.entries(), m_mode == EditorMode::Edit); })) {
        MessageBoxes::information(this, q(*problem));
        return;
    }
    // Marking the list saved before accept() keeps changed() false from here on.
    m_list.markSaved();
    accept();
}

// Overrides QDialog::reject, so the Close button, the Escape key and the window's close box all go
// through this check.
void DateListBuilderDialog::reject() {
    // Both builders ask before dropping unsaved changes: the item keeps only the list that was saved.
    if (m_list.changed() &&
        MessageBoxes::question(this, windowTitle(),
                               QStringLiteral("The above list has changed since the last save.\nDo you want to close "
                                              "this window without saving\nthose changes?")) != MessageBoxes::Yes)
        return;
    QDialog::reject();
}

void DateListBuilderDialog::loadFromLibrary() {
    DateLibraryLoadDialog dialog(m_kind, this);
    // Nothing happens on Close or when the dialog returns no list id.
    if (dialog.exec() != QDialog::Accepted || dialog.chosenListId() == 0)
        return;
    std::vector<DatesListRec> entries;
    try {
        entries = LibraryEntries(m_kind, dialog.chosenListId());
    } catch (const std::exception& e) {
        MessageBoxes::information(this,
                                  QStringLiteral("The library list could not be read: ") + QString::fromUtf8(e.what()));
        return;
    }
    // The library dates are added after the current entries rather than replacing them; append
    // returns false when the list fills before all of them fit, and whatever did fit is kept and
    // shown.
    const bool complete = m_list.append(entries);
    m_appliedStyle.resize(m_list.count(), false);
    showList();
    if (!complete)
        MessageBoxes::information(this, QString::fromLatin1(kDateListFullMessage));
}

void DateListBuilderDialog::saveToLibrary() {
    // The save dialog gets a copy of the current entries, unsaved changes included; its result is
    // ignored and the builder's own list is left as it was.
    DateLibrarySaveDialog dialog(m_kind, m_list.entries(), this);
    dialog.exec();
}

} // namespace kelvane::ui
