#pragma once

#include "MessageSink.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace kelvane::ui {

// Every message box of kelvane goes through here, so that tests can answer boxes instead of a user.
class MessageBoxes {
public:
    enum Answer { Ok, Yes, No };

    // Without a display nobody can answer a box: information goes to standard error and the operation log,
    // and a question is answered No (the safe answer of every question of kelvane).
    static bool headless();
    // In service mode Kelvane runs hidden for nobody to see: its boxes go where headless ones go.
    static void setServiceMode(bool on);
    static void information(QWidget* parent, const QString& text);
    static Answer question(QWidget* parent, const QString& caption, const QString& text);
    // The "Kelvane Exit Notice": Yes or No, and whether "Show this exit screen next time" stayed checked.
    static Answer exitNotice(QWidget* parent, bool& showAgain);

    // Test mode: no box is shown; each is recorded and answered from the queue (Yes, and the check box
    // kept, when the queue is empty). With `realBoxes`, each box is recorded and then shown as a user sees
    // it, for the test to read and to answer with a click.
    static void setTestMode(bool on, bool realBoxes = false);
    static void queueAnswer(Answer answer, bool keepCheckBox = true);
    // Runs `action` while the next box is open, before it is answered: what happens meanwhile elsewhere.
    static void whileNextBoxIsOpen(std::function<void()> action);
    static QStringList& shown();
};

// The message sink of the windowed programs: information boxes.
class BoxSink : public MessageSink {
public:
    void information(const std::string& text) override;
};

} // namespace kelvane::ui
