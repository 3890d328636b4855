/*
 * Runs the main window's schedule list: a warning strip, a read-only grid with single-row
 * selection backed by ScheduleListModel over the widget's own ScheduleList, and a
 * SelectedItemPanel below it. Changes reach the list from load, refreshList, applyChangeMessage,
 * checkDue and the item commands, and most of them end in listChanged. listChanged resets the
 * model, selects the same record again and refills the panel. Table errors set the due-check
 * state's reloadPending flag and raise a single warning until a due check reloads the list. List
 * entries count from 1 and grid rows from 0, so each conversion adds or subtracts one.
 */
#include "ScheduleListWidget.h"

#include "AppPaths.h"
#include "RunStops.h"
#include "editor/RestartSettings.h"
#include "store/RestartMarker.h"
#include "editor/ui/ItemEditor.h"
#include "engine/ApplicationInfo.h"
#include "engine/ItemCommands.h"
#include "engine/MissedRuns.h"
#include "engine/ui/ItemWindows.h"
#include "engine/ui/ScheduleListModel.h"
#include "logs/GeneralReport.h"
#include "logs/ListExport.h"
#include "logs/OperationLog.h"
#include "logs/ui/ExportDefinitionDialog.h"
#include "logs/ui/GeneralReportWindow.h"
#include "logs/ui/RunLogHistoryDialog.h"
#include "settings/ui/SortOptionsDialog.h"
#include "shell/ui/MessageBoxes.h"
#include "shell/ui/PlainText.h"
#include "store/RecordNumbering.h"
#include "store/SchedItemInfo.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cstdio>

namespace kelvane::ui {

namespace {
// Turns the std::string texts of the library calls into QString, reading them as UTF-8.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

ScheduleListWidget::ScheduleListWidget(const PanelCommands& commands, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);

    // The strip is built hidden. showWarning reveals it, and its OK button hides it again without
    // clearing the text, which is why warningText checks visibility rather than text.
    m_warningPanel = new QFrame(this);
    m_warningPanel->setObjectName(QStringLiteral("WarningPanel"));
    m_warningPanel->setStyleSheet(QStringLiteral("#WarningPanel { background: #ffe08a; border: 1px solid #c08000; }"));
    auto* warningLayout = new QHBoxLayout(m_warningPanel);
    m_warning = TextLabel(m_warningPanel, "WarningText");
    m_warning->setWordWrap(true);
    auto* warningOk = new QPushButton(QStringLiteral("OK"), m_warningPanel);
    connect(warningOk, &QPushButton::clicked, m_warningPanel, &QWidget::hide);
    warningLayout->addWidget(m_warning, 1);
    warningLayout->addWidget(warningOk);
    m_warningPanel->hide();
    layout->addWidget(m_warningPanel);

    m_model = new ScheduleListModel(m_list, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("ScheduleGrid"));
    m_grid->setModel(m_model);
    // The grid only displays the list; items change through the editor and the commands.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setFixedHeight(21);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 380);
    m_grid->setColumnWidth(1, 260);
    m_grid->setToolTip(QStringLiteral("The scheduled items with their schedule type and next run.\n"
                                      "Right click an item for the commands on it."));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click first selects the row under the cursor (grid row r is entry r + 1) so the
    // menu's commands act on it. Over empty space the old selection stays and the menu still
    // opens.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        const QModelIndex index = m_grid->indexAt(position);
        if (index.isValid())
            selectEntry(index.row() + 1);
        emit contextMenuRequested(m_grid->viewport()->mapToGlobal(position));
    });
    // The cells' mouse events reach the viewport, not the view, so the double-click filter must
    // sit there.
    m_grid->viewport()->installEventFilter(this);
    // selectionChanged comes once the selection holds the clicked row (currentRowChanged comes before it).
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { showSelectedItemInfo(); });
    layout->addWidget(m_grid, 1);

    m_panel = new SelectedItemPanel(commands, this);
    layout->addWidget(m_panel);
}

// Must run before the first checkDue. It resets every due-check field, including reloadPending,
// and gives the state the last check time kept from the previous run and the way to store new
// ones.
void ScheduleListWidget::startDueChecks() {
    m_dueCheck = DueCheckState{};
    m_dueCheck.previousRunLastCheck = LoadLastDueCheck();
    m_dueCheck.storeLastCheck = [](double unixSeconds) { StoreLastDueCheck(unixSeconds); };
}

void ScheduleListWidget::load() {
    m_list.ResetScheduleList();
    // The sort settings are set before refreshList so the list holds them when it is filled.
    m_list.sort = LoadSortSettings(ConfigIniPath());
    try {
        // Errors are swallowed so start-up still goes on to the refresh.
        CalibrateNextRecNo();
    } catch (const std::exception&) {
        // numbers are issued above every stored item anyway
    }
    refreshList(102); // a table that cannot be read now is read by the due check once it can
}

void ScheduleListWidget::checkDue(const std::function<void(std::int32_t)>& launch) {
    // The warning follows the check's own result: a refresh that met an unreadable table warns,
    // and a reload clears the warning.
    const DueCheckResult result = RunDueCheck(m_list, m_dueCheck, Now(), UnixNow(), launch);
    if (result.refresh.tableUnavailable)
        tableUnavailable();
    else if (result.reloaded)
        tableAvailable();
    // The grid is redrawn only when the check launched something, ran late, reloaded or counted
    // missed runs.
    if (!result.dispatched.empty() || result.late || result.reloaded || result.missedRuns > 0)
        listChanged();
}

void ScheduleListWidget::refreshList(int code, const std::vector<std::int32_t>& recNos) {
    RefreshResult result;
    try {
        // How recNos are used depends on code, which RefreshScheduleList interprets.
        result = m_list.RefreshScheduleList(code, recNos);
    } catch (const std::exception&) {
        // Any exception from the refresh counts as an unreadable table.
        result.tableUnavailable = true;
    }
    if (result.tableUnavailable) {
        m_dueCheck.reloadPending = true; // the due check reloads the list as soon as the table is back
        tableUnavailable();
    }
    // The grid is redrawn even after a failure, so it matches whatever the list holds now.
    listChanged();
    // Both warnings share one strip, so this text replaces the table warning. tableAvailable then
    // leaves it on show, because it hides the strip only for its own text.
    if (result.itemsNotShown > 0)
        showItemsNotShown();
}

bool ScheduleListWidget::applyChangeMessage(const std::string& line) {
    // The hidden count is taken first so that only a rise caused by this message warns; a count
    // that stays at 2 shows nothing again.
    const int hidden = m_list.itemsNotShown();
    try {
        // false means the line is no change message, and nothing is redrawn.
        if (!ApplyChangeMessage(m_list, line))
            return false;
    } catch (const std::exception&) {
        m_dueCheck.reloadPending = true;
    }
    listChanged();
    if (m_list.lastRefreshFailed()) {
        m_dueCheck.reloadPending = true; // the change is listed once the table can be read again
        tableUnavailable();
    } else if (m_list.itemsNotShown() > hidden) {
        showItemsNotShown();
    }
    return true;
}

// Matching goes by record number, because sorting moves entries to other positions.
void ScheduleListWidget::runEnded(std::int32_t recNo) {
    // Only the selected item's result is on show.
    if (const int index = selectedEntry(); index > 0 && m_list.entry(index).recNo == recNo)
        showSelectedItemInfo();
}

// Meant to be called again and again. It counts the selected item's active runs, treats a failed
// count as not running, and emits only when the Stop Run state flips.
void ScheduleListWidget::updateRunning() {
    bool running = false;
    if (const int index = selectedEntry(); index > 0 && m_list.entry(index).recNo > 0) {
        try {
            running = ActiveRunCount(AppDir(), m_list.entry(index).recNo) > 0;
        } catch (const std::exception&) {
        }
    }
    if (running == m_selected.stopEnabled)
        return;
    m_selected.stopEnabled = running;
    emit selectedItemChanged();
}

void ScheduleListWidget::showItemsNotShown() {
    if (m_list.itemsNotShown() <= 0)
        return;
    // With 3 items over the limit the text reads "...holds <kMaxItems> scheduled items; 3 further
    // item(s) are not shown...".
    showWarning(QStringLiteral("The list holds %1 scheduled items; %2 further item(s) are not shown and do "
                               "not run.")
                    .arg(ScheduleList::kMaxItems)
                    .arg(m_list.itemsNotShown()));
}

void ScheduleListWidget::showWarning(const QString& text) {
    m_warning->setText(text);
    m_warningPanel->show();
}

QString ScheduleListWidget::warningText() const {
    // A hidden strip keeps its last text, so visibility decides whether a warning is on show; an
    // empty string means none.
    return m_warningPanel->isHidden() ? QString() : m_warning->text();
}

void ScheduleListWidget::tableUnavailable() {
    if (m_tableWarning)
        return; // said once per outage; the due check goes on trying
    m_tableWarning = true;
    showWarning(QString::fromLatin1(kTableUnavailable));
    // In headless operation the outage also goes to the operation log and to stderr, once per
    // outage like the strip.
    if (MessageBoxes::headless()) {
        WriteOperationLog(std::string("mainscreen^RefreshScheduleList^^") + kTableUnavailable);
        std::fprintf(stderr, "kelvane: %s\n", kTableUnavailable);
    }
}

void ScheduleListWidget::tableAvailable() {
    if (!m_tableWarning)
        return;
    // Clearing the flag lets the next failure warn again.
    m_tableWarning = false;
    // Only the table warning's own text is hidden; a later warning that replaced it, such as the
    // overflow one, stays.
    if (m_warning->text() == QString::fromLatin1(kTableUnavailable))
        m_warningPanel->hide();
    if (MessageBoxes::headless())
        std::fprintf(stderr, "kelvane: the table of schedules can be read again; scheduling goes on\n");
}

void ScheduleListWidget::listChanged() {
    const int selected = selectedEntry();
    // The record number is kept, not the position, because the reset drops the selection and
    // sorting may move the item.
    const std::int32_t recNo = selected ? m_list.entry(selected).recNo : -1;
    m_model->listChanged();
    // The selection follows its item to wherever the sort put it.
    const int at = recNo > 0 ? m_list.FindListEntry(recNo) : -1;
    // When the item is gone (FindListEntry gives 0 or less), nothing is selected again and the
    // panel shows no item.
    if (at > 0)
        m_grid->selectRow(at - 1);
    showSelectedItemInfo();
}

void ScheduleListWidget::selectEntry(int index) {
    // Out-of-range indices, 0 included, clear the selection; callers use 0 to deselect.
    if (index >= 1 && index <= m_list.count())
        m_grid->selectRow(index - 1);
    else
        m_grid->clearSelection();
    // The panel is refilled even when the selection stayed the same and no selectionChanged came.
    showSelectedItemInfo();
}

int ScheduleListWidget::selectedEntry() const {
    // Takes the first selected grid row as an entry number. It gives 0 when nothing is selected,
    // and also when that row lies beyond the list's count, as just after the list shrank.
    const auto rows = m_grid->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return 0;
    const int index = rows.first().row() + 1;
    return index <= m_list.count() ? index : 0;
}

void ScheduleListWidget::showSelectedItemInfo() {
    const int index = selectedEntry();
    SelectedItemInfo info;
    try {
        info = ShowSelectedItemInfo(m_list, index, CurrentUser());
    } catch (const std::exception&) {
        // On an error the panel still says whether an item is selected, with every other field
        // left at its default.
        info.hasItem = index > 0;
    }
    // Stored before the signal so that listeners reading selectedItem see the new values.
    m_selected = info;
    m_panel->showItem(info);
    emit selectedItemChanged();
}

void ScheduleListWidget::clearPanel() {
    m_panel->clear();
}

void ScheduleListWidget::setLocked(bool locked) {
    m_locked = locked;
    // Disabling the grid stops single clicks; m_locked also stops the double-click filter.
    m_grid->setEnabled(!locked);
}

bool ScheduleListWidget::eventFilter(QObject* watched, QEvent* event) {
    // A double click on an item opens it; on an empty row it adds a new one.
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonDblClick && !m_locked) {
        const QModelIndex index = m_grid->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // A row past the list's count counts as empty space and adds an item.
        if (index.isValid() && index.row() < m_list.count()) {
            selectEntry(index.row() + 1);
            viewSelected();
        } else {
            addItem();
        }
        // The event is consumed so the view's own double-click handling does not run as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

std::optional<std::int32_t> ScheduleListWidget::permittedSelection(ItemCommand command) {
    const int index = selectedEntry();
    if (!index) {
        MessageBoxes::information(this, q(NoSelectionMessage(command)));
        return std::nullopt;
    }
    const std::int32_t recNo = m_list.entry(index).recNo;
    std::string author;
    try {
        // A failed author lookup leaves the author empty, and AccessRefusal decides with that.
        SchedItemGetAuthor(recNo, author);
    } catch (const std::exception&) {
    }
    if (auto refusal = AccessRefusal(CurrentUser(), command, author)) {
        MessageBoxes::information(this, q(*refusal));
        return std::nullopt;
    }
    return recNo;
}

void ScheduleListWidget::commandFailed(const char* what, const std::exception& cause) {
    MessageBoxes::information(this, q(ItemCommandFailure(what, cause)));
}

void ScheduleListWidget::addItem() {
    std::int32_t recNo = 0;
    // A zero code means the editor added nothing; otherwise the new record is refreshed into the
    // list.
    if (const int code = ItemEditor::AddScheduledItem(this, &recNo))
        refreshList(code, {recNo});
}

void ScheduleListWidget::viewSelected() {
    const int index = selectedEntry();
    if (!index) {
        MessageBoxes::information(this, q(NoSelectionMessage(ItemCommand::ViewEdit)));
        return;
    }
    const std::int32_t recNo = m_list.entry(index).recNo;
    // A zero code means nothing changed, so only the panel is refilled.
    if (const int code = ItemEditor::EditScheduledItem(recNo, this))
        refreshList(code, {recNo});
    else
        showSelectedItemInfo();
}

void ScheduleListWidget::logsOfSelected() {
    const auto recNo = permittedSelection(ItemCommand::ViewLogs);
    if (!recNo)
        return;
    ShowRunLogHistory(*recNo, this);
}

void ScheduleListWidget::printItems() {
    ShowGeneralReport(kAllItems, this);
}

void ScheduleListWidget::exportList() {
    ExportScheduleList(ListExportRows(m_list), this);
}

void ScheduleListWidget::suspendSelected() {
    const int index = selectedEntry();
    if (!index)
        return;
    const std::int32_t recNo = m_list.entry(index).recNo;
    // The failure message names the intended action, read from the flag before the toggle: any
    // flag but "N" is active and is being suspended.
    const bool suspending = m_list.entry(index).activeFlag != "N";
    try {
        SuspendOrResume(m_list, recNo);
    } catch (const std::exception& e) {
        commandFailed(suspending ? "suspended" : "resumed", e);
    }
    if (m_list.lastRefreshFailed())
        m_dueCheck.reloadPending = true; // resumed, but its next run is computed once the table is back
    // Redrawn even after a failure, since the toggle may have partly changed the list.
    listChanged();
}

void ScheduleListWidget::customDatesOfSelected() {
    const int index = selectedEntry();
    if (!index)
        return;
    std::vector<std::pair<std::string, std::string>> rows;
    try {
        rows = CustomRunDateRows(m_list.entry(index).recNo);
    } catch (const std::exception& e) {
        commandFailed("read", e);
        return;
    }
    CustomDatesBrowse browse(rows, this);
    browse.exec();
}

void ScheduleListWidget::deleteSelected() {
    const auto selected = permittedSelection(ItemCommand::Delete);
    if (!selected)
        return;
    // The item confirmed is the one deleted, wherever the list has moved it while the question was open.
    const std::int32_t recNo = *selected;
    // The entry is looked up again by record number rather than by the selected index.
    QString question = q(ConfirmItemDeletionText(m_list.entry(m_list.FindListEntry(recNo)).title));
    // Carriage returns in the text become line feeds for the message box.
    question.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (MessageBoxes::question(this, QStringLiteral("Confirm Deletion Of Selected Item"), question) !=
        MessageBoxes::Yes)
        return;
    try {
        DeleteListedItem(m_list, recNo);
    } catch (const std::exception& e) {
        // Redrawn before deciding, because DeleteListedItem may have removed the entry before it
        // threw; FindListEntry below 0 then means the row is gone.
        listChanged();
        if (m_list.FindListEntry(recNo) < 0) // the item is gone; only some of what belonged to it stays
            MessageBoxes::information(this, QStringLiteral("The scheduled item was deleted, but not everything that "
                                                           "belonged to it could be removed: ") +
                                                QString::fromUtf8(e.what()));
        else
            commandFailed("deleted", e);
        return;
    }
    // The panel and selection are cleared before the redraw, so listChanged does not look for the
    // deleted record.
    m_panel->clear();
    m_grid->clearSelection();
    listChanged();
}

void ScheduleListWidget::duplicateSelected() {
    const int index = selectedEntry();
    if (!index)
        return;
    const std::int32_t original = m_list.entry(index).recNo;
    std::int32_t copy = 0;
    try {
        // The copy takes the description as the panel last stored it in m_selected.
        copy = DuplicateListedItem(m_list, original, m_selected.description);
    } catch (const std::exception& e) {
        commandFailed("duplicated", e);
        return;
    }
    listChanged();
    // The new copy may push an item past kMaxItems, so the overflow warning is checked again.
    showItemsNotShown();
    MessageBoxes::information(this, q(DuplicatedMessage(original, copy)));
}

void ScheduleListWidget::documentationOfSelected() {
    const int index = selectedEntry();
    if (!index)
        return;
    try {
        OpenDocumentation(m_list.entry(index).recNo);
    } catch (const std::exception& e) {
        commandFailed("read", e);
    }
}

void ScheduleListWidget::runSelected() {
    const auto selected = permittedSelection(ItemCommand::Test);
    if (!selected)
        return;
    const std::int32_t recNo = *selected;
    LaunchCheckReport report;
    bool running = false;
    try {
        // A nonzero return means the controller program is missing, and running reports a run
        // still active. Otherwise the report's reasons are joined with "; ", so ["low disk", "file
        // missing"] reads "low disk; file missing". A report that is not ok but lists no reasons
        // shows nothing.
        if (LaunchController(recNo, true, &report, &running) != 0)
            MessageBoxes::information(this, QStringLiteral("The item could not be started: its controller program is "
                                                           "missing.  See the operation log."));
        else if (running)
            MessageBoxes::information(this, QStringLiteral("The item was not started: a run of it is still active."));
        else if (!report.ok || !report.reasons.empty()) {
            QString why;
            for (const auto& reason : report.reasons)
                why += (why.isEmpty() ? QString() : QStringLiteral("; ")) + q(reason);
            if (!why.isEmpty())
                MessageBoxes::information(this, QStringLiteral("The item was not started: ") + why);
        }
    } catch (const std::exception& e) {
        commandFailed("started", e);
    }
    m_list.RefreshScheduleList(3); // a test run leaves the next run as it is
}

void ScheduleListWidget::endRestartsOfSelected() {
    const int index = selectedEntry();
    if (!index)
        return;
    const std::int32_t recNo = m_list.entry(index).recNo;
    if (MessageBoxes::question(this, QStringLiteral("Kelvane"), QString::fromLatin1(kEndRestartsQuestion)) !=
        MessageBoxes::Yes)
        return;
    bool ended = false;
    try {
        // A thrown error counts as restarts not ended.
        ended = EndRestarts(recNo);
    } catch (const std::exception&) {
    }
    if (ended) {
        // Refilled before the message so the panel already shows the ended restarts.
        showSelectedItemInfo();
        MessageBoxes::information(this, QString::fromLatin1(kRestartsEnded));
    } else {
        MessageBoxes::information(this, QString::fromLatin1(kRestartsNotEnded));
    }
}

void ScheduleListWidget::stopRunOfSelected() {
    // Whoever may start an item may stop it.
    const auto selected = permittedSelection(ItemCommand::Test);
    if (!selected)
        return;
    const std::int32_t recNo = *selected;
    if (MessageBoxes::question(this, QStringLiteral("Kelvane"), QString::fromLatin1(kStopRunQuestion)) !=
        MessageBoxes::Yes)
        return;
    StopRunOutcome outcome;
    try {
        // A short wait: most programs end at once on SIGTERM; the window does not wait for the others.
        outcome = StopItemRun(recNo, CurrentUser().userId, std::chrono::milliseconds(1500));
    } catch (const std::exception& e) {
        commandFailed("stopped", e);
        return;
    }
    // The panel is refilled whatever the outcome; the message then reports what StopItemRun found.
    showSelectedItemInfo();
    MessageBoxes::information(this, q(StopRunMessage(recNo, outcome)));
}

void ScheduleListWidget::showSortOptions() {
    SortOptionsDialog dialog(
        m_list.sort, [this](const SortSettings& s) { applySortSettings(s); }, this);
    dialog.exec();
}

void ScheduleListWidget::applySortSettings(const SortSettings& settings) {
    // The settings take effect even when saving fails: the error is shown, then the list is
    // re-sorted and redrawn.
    m_list.sort = settings;
    try {
        SaveSortSettings(ConfigIniPath(), settings);
    } catch (const std::exception& e) {
        MessageBoxes::information(this, q(e.what()));
    }
    m_list.SortScheduleList();
    listChanged();
}

} // namespace kelvane::ui
