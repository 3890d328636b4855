/*
 * Creates every command of the main window as a QAction owned by the window, then a list of tool
 * bar entries; each entry is a separate action whose trigger fires its command. Menus are handed
 * in afterwards through setMenus. apply then sets the enabled state of the commands, tool buttons
 * and menus from one CommandStates value, and each tool button copies its command's state as it is
 * when apply runs.
 */
#include "MainActions.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace kelvane::ui {

namespace {
// Text, name and hint are Latin-1 literals; a null name or hint leaves that property unset.
QAction* action(QWidget* owner, const char* text, const char* name = nullptr, const char* hint = nullptr) {
    auto* a = new QAction(QString::fromLatin1(text), owner);
    if (name)
        a->setObjectName(QLatin1String(name));
    if (hint)
        a->setToolTip(QString::fromLatin1(hint));
    return a;
}
} // namespace

MainActions::MainActions(QWidget* owner) {
    logon = action(owner, "&Logon As Different User", "LogonAction");
    lock = action(owner, "Loc&k Kelvane", "LockAction");
    stealth = action(owner, "&Stealth Mode (Hide From Desktop)");
    exit = action(owner, "E&xit");

    add = action(owner, "&Add New Scheduled Item", "AddAction", "Define a new scheduled item.");
    view = action(owner, "&View Or Edit Selected Item Properties", "ViewAction",
                  "View or change the properties of the selected item.");
    remove = action(owner, "&Delete Selected Item", "DeleteAction", "Delete the selected scheduled item.");
    suspend = action(owner, "Suspe&nd Selected Item", "SuspendAction",
                     "Suspend the selected item, or resume it when it is suspended.");
    duplicate = action(owner, "D&uplicate Selected Item", "DuplicateAction",
                       "Make a copy of the selected item under a new record number.");
    run = action(owner, "Run\\&Open Selected Item", "RunAction",
                 "Run the selected item now, as a test run; its next run stays as it is.");
    documentation = action(owner, "Do&cumentation For Selected Item", "DocumentationAction",
                           "Open the documentation file of the selected item.");
    endRestarts = action(owner, "End Restarts", "EndRestartsAction",
                         "Stop the selected item from restarting after its current run.");
    stopRun = action(owner, "S&top Run", "StopRunAction",
                     "End the running program of the selected item now; it is not restarted.");
    logs = action(owner, "View Or Edit Selected Item's &Logs", "LogsAction",
                  "Show the runs of the selected item: those that started and those that were avoided.");
    customDates =
        action(owner, "Custom Dates List", "CustomDatesAction", "List the dates and times the selected item runs at.");
    gridSuspend = action(owner, "Suspe&nd");
    print = action(owner, "&Print Scheduled Items", "PrintAction",
                   "Show a report of every property of every scheduled item, to print or copy.");
    exportList =
        action(owner, "&Export Display List Of Schedules", "ExportAction",
               "Save the list as shown (number, title, schedule type, next run) to a text file or a FoxPro table.");
    // The grid's short Suspend only re-fires suspend, so both share one handler, and apply enables
    // them together.
    QObject::connect(gridSuspend, &QAction::triggered, suspend, &QAction::trigger);

    userIds = action(owner, "User Ids", "UserIdsAction");
    startupInfo = action(owner, "&Startup And Shutdown Info");
    options = action(owner, "&Options...", "OptionsAction");
    sort = action(owner, "So&rt - Define Sort Order", "SortAction");
    calendar = action(owner, "Multi-Month &Calendar View", "CalendarAction",
                      "Show the months to come with the days on which scheduled items run.");
    screenSaver = action(owner, "Activate Screen Saver Now");
    maxSize = action(owner, "Max Size Moveable Window");
    lockScheduler = action(owner, "&Lock Scheduler");
    tutorial = action(owner, "&Getting Started Tutorial", "TutorialAction");
    help = action(owner, "Kelvane &Help");
    // "DocumentationAction" is the selected item's own document.
    documentationList = action(owner, "Available Kelvane &Documentation", "DocumentationListAction");
    hints = action(owner, "Hints");
    showWindow = action(owner, "&Show Kelvane");
    minimize = action(owner, "&Minimize");

    // Each tool gets its own action so that its text and hint can differ from the menu command's.
    // Its object name is "Tool" plus its trimmed text without spaces: for example, "  Hints  "
    // becomes ToolHints and "End Restarts" becomes ToolEndRestarts. A tool without a hint of its
    // own takes its command's tool tip.
    auto tool = [&](const char* text, QAction* command, bool kept = false, const char* hint = nullptr) {
        auto* button = new QAction(QString::fromLatin1(text), owner);
        button->setObjectName(QStringLiteral("Tool") + button->text().trimmed().remove(QLatin1Char(' ')));
        button->setToolTip(hint ? QString::fromLatin1(hint) : command->toolTip());
        QObject::connect(button, &QAction::triggered, command, &QAction::trigger);
        m_tools.push_back({button, command, kept});
    };
    tool("Add", add);
    tool("View", view);
    tool("Run", run);
    tool("Delete", remove);
    tool("Suspend", suspend);
    tool("Doc", documentation);
    tool("Dup", duplicate);
    tool("Logs", logs);
    tool("Print", print);
    tool("Calendar", calendar);
    // kept marks the tools that stay usable while Kelvane is locked: End Restarts here, and Lock
    // and Stealth below.
    tool("End Restarts", endRestarts, true);
    tool("Stop Run", stopRun);
    // An entry with a null button and a null command is the separator between the item tools and
    // the general ones. apply skips it, and the tool bar turns it into a separator.
    m_tools.push_back({nullptr, nullptr, false});
    tool("Sort", sort, false, "Define the order of the scheduled items in the list.");
    tool("Lock", lock, true,
         "Lock or unlock Kelvane with the password you logged in with.\n"
         "Scheduled items go on running while Kelvane is locked.");
    tool("Stealth", stealth, true, "Hide Kelvane from the desktop.\nStart Kelvane again to show it.");
    // The spaces in the text widen the button; the object name drops them.
    tool("  Hints  ", hints, false, "Switch these pop-up hints off or on.");
    tool("Exit", exit, false, "Close Kelvane.\nScheduled items no longer run while it is closed.");
    tool("Help", help, false, "Display help information about Kelvane.");
}

PanelCommands MainActions::panelCommands() const {
    // These are the four commands the selected-item panel receives, passed in this order.
    return {documentation, customDates, endRestarts, stopRun};
}

void MainActions::setMenus(std::vector<QMenu*> menus, QMenu* administration) {
    m_menus = std::move(menus);
    m_administration = administration;
}

void MainActions::apply(const CommandStates& states) {
    // One flag covers the commands that need a selected item, while the others have flags of their
    // own. add, print, exportList and the remaining commands are never disabled here.
    for (QAction* a : {view, run, remove, suspend, duplicate, logs, gridSuspend})
        a->setEnabled(states.itemCommands);
    documentation->setEnabled(states.documentation);
    customDates->setEnabled(states.customDates);
    endRestarts->setEnabled(states.endRestarts);
    stopRun->setEnabled(states.stopRun);
    // A lock disables whole menus through their menu actions rather than each action.
    // Administration is handled separately because it also needs the user's right.
    for (QMenu* menu : m_menus)
        menu->menuAction()->setEnabled(states.unlocked);
    if (m_administration)
        m_administration->menuAction()->setEnabled(states.administration);
    // A tool button is enabled only when its command is enabled and, unless the tool is kept while
    // locked, Kelvane is unlocked. For example, while locked, Stealth is kept and its command is
    // never disabled here, so it stays on; Hints is not kept, so it goes off even though its
    // command stays enabled.
    for (const Tool& t : m_tools)
        if (t.button)
            t.button->setEnabled((t.keptWhenLocked || states.unlocked) && t.command->isEnabled());
}

} // namespace kelvane::ui
