#pragma once

#include "engine/ui/SelectedItemPanel.h"
#include "shell/CommandStates.h"

#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace kelvane::ui {

// Every command of the main window as one QAction, with the object name tests find it by, its text and its
// hint, and the tool bar's buttons that stand for them. The window puts them into its menus and tool bar
// and routes them; apply() is the one place that sets what can be used.
class MainActions {
public:
    // The actions belong to `owner`, the main window.
    explicit MainActions(QWidget* owner);

    // File
    QAction* logon;
    QAction* lock;
    QAction* stealth;
    QAction* exit;
    // Action: the item commands; customDates is the panel's button only, gridSuspend the grid's pop-up
    // menu's short "Suspend".
    QAction* view;
    QAction* add;
    QAction* run;
    QAction* remove;
    QAction* suspend;
    QAction* duplicate;
    QAction* documentation;
    QAction* logs;
    QAction* stopRun;
    QAction* endRestarts;
    QAction* customDates;
    QAction* gridSuspend;
    QAction* print;
    QAction* exportList;
    // Administration, System Info, Options, Tools, the tutorial and Help
    QAction* userIds;
    QAction* startupInfo;
    QAction* options;
    QAction* sort;
    QAction* calendar;
    QAction* screenSaver;
    QAction* maxSize;
    QAction* lockScheduler;
    QAction* tutorial;
    QAction* help;
    QAction* documentationList;
    // The tool bar's only
    QAction* hints;
    // The tray icon's menu
    QAction* showWindow;
    QAction* minimize;

    // A tool bar button with the command it stands for; a null button is a separator.
    struct Tool {
        QAction* button;
        QAction* command;
        bool keptWhenLocked;
    };
    const std::vector<Tool>& tools() const { return m_tools; }
    PanelCommands panelCommands() const;

    // The menus a lock closes, the Administration menu besides them: it also needs the right.
    void setMenus(std::vector<QMenu*> menus, QMenu* administration);
    // Enables the commands, their tools and the menus as the states say.
    void apply(const CommandStates& states);

private:
    std::vector<Tool> m_tools;
    std::vector<QMenu*> m_menus;
    QMenu* m_administration = nullptr;
};

} // namespace kelvane::ui
