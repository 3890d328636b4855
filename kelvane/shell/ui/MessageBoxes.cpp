/*
 * Decides for each message box whether a test answers it, it is reported as text without a
 * display, or a real QMessageBox is shown. All the static methods share two function-local
 * statics: the test state and the service-mode flag. A test calls setTestMode first, which empties
 * the answer queue, the recorded texts and any pending action. It then queues answers before the
 * boxes open and reads shown() afterwards.
 */
#include "MessageBoxes.h"

#include "PlainText.h"
#include "logs/OperationLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <utility>

namespace kelvane::ui {

namespace {

// answers pairs an answer with whether the exit notice's check box stays checked. meanwhile is run
// once, at the next box that is recorded.
struct TestState {
    bool on = false;
    bool realBoxes = false;
    std::deque<std::pair<MessageBoxes::Answer, bool>> answers;
    QStringList shown;
    std::function<void()> meanwhile;
};

bool& serviceMode() {
    static bool on = false;
    return on;
}

TestState& test() {
    static TestState state;
    return state;
}

void record(const QString& text) {
    test().shown << text;
    // std::exchange clears meanwhile before calling it, so the action runs only once, even if it
    // opens a box itself.
    if (auto action = std::exchange(test().meanwhile, nullptr))
        action();
}

// A test answers the box from its queue, unless it reads real boxes: then the box is recorded and shown.
bool answeredByTest(const QString& text) {
    if (test().on && test().realBoxes)
        record(text);
    return test().on && !test().realBoxes;
}

std::pair<MessageBoxes::Answer, bool> nextAnswer(const QString& text) {
    record(text);
    // An empty queue answers Yes and keeps the check box checked.
    if (test().answers.empty())
        return {MessageBoxes::Yes, true};
    auto answer = test().answers.front();
    test().answers.pop_front();
    return answer;
}

// One line for standard error and the operation log: the box's line breaks become blanks.
std::string oneLine(const QString& text) {
    QString line = text;
    // simplified() then trims the text and collapses runs of blanks, so "A\r\nB\n\nC" becomes "A B
    // C".
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line.simplified().toStdString();
}

void report(const char* kind, const QString& text) {
    const std::string line = oneLine(text);
    std::fprintf(stderr, "kelvane: %s\n", line.c_str());
    // The log line reads, for example, "MessageBoxes^Information^^A B C".
    WriteOperationLog(std::string("MessageBoxes^") + kind + "^^" + line);
}

} // namespace

void MessageBoxes::whileNextBoxIsOpen(std::function<void()> action) {
    test().meanwhile = std::move(action);
}

void MessageBoxes::setServiceMode(bool on) {
    serviceMode() = on;
}

bool MessageBoxes::headless() {
    // Test mode comes before the platform checks, so with realBoxes a box is still shown on an
    // offscreen platform.
    if (test().on)
        return false; // a test answers the boxes
    if (serviceMode())
        return true;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return true;
    // Only the xcb platform is checked for a missing DISPLAY variable.
    return platform == QLatin1String("xcb") && !std::getenv("DISPLAY");
}

void MessageBoxes::setTestMode(bool on, bool realBoxes) {
    test().on = on;
    // realBoxes is never kept while test mode is off.
    test().realBoxes = on && realBoxes;
    test().answers.clear();
    test().shown.clear();
    test().meanwhile = nullptr;
}

void MessageBoxes::queueAnswer(Answer answer, bool keepCheckBox) {
    test().answers.emplace_back(answer, keepCheckBox);
}

QStringList& MessageBoxes::shown() {
    return test().shown;
}

void MessageBoxes::information(QWidget* parent, const QString& text) {
    if (answeredByTest(text)) {
        nextAnswer(text);
        return;
    }
    if (headless()) {
        report("Information", text);
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Kelvane"), text, QMessageBox::Ok, parent);
    ShowAsText(box); // messages carry titles, paths and values as the user typed them
    box.exec();
}

MessageBoxes::Answer MessageBoxes::question(QWidget* parent, const QString& caption, const QString& text) {
    // Any queued answer other than Yes, including Ok, counts as No.
    if (answeredByTest(text))
        return nextAnswer(text).first == Yes ? Yes : No;
    if (headless()) {
        // For caption "Delete" and text "Remove?", standard error gets "kelvane: Delete: Remove?
        // (answered No)".
        report("Question", caption + QStringLiteral(": ") + text + QStringLiteral(" (answered No)"));
        return No;
    }
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    ShowAsText(box);
    return box.exec() == QMessageBox::Yes ? Yes : No;
}

MessageBoxes::Answer MessageBoxes::exitNotice(QWidget* parent, bool& showAgain) {
    const QString text = QStringLiteral("Do You Want To Exit Kelvane Now?");
    if (answeredByTest(text)) {
        auto [answer, keep] = nextAnswer(text);
        showAgain = keep;
        return answer == Yes ? Yes : No;
    }
    if (headless()) {
        // Headless, the exit notice answers No and keeps the notice on, without writing a report.
        showAgain = true;
        return No;
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("Kelvane Exit Notice"), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    ShowAsText(box);
    // The box owns the check box; it is read after exec() returns, while the box still exists.
    auto* check = new QCheckBox(QStringLiteral("Show this exit screen next time"), &box);
    check->setChecked(true);
    box.setCheckBox(check);
    const bool yes = box.exec() == QMessageBox::Yes;
    showAgain = check->isChecked();
    return yes ? Yes : No;
}

void BoxSink::information(const std::string& text) {
    // The active window may be null, and then the box has no parent.
    MessageBoxes::information(QApplication::activeWindow(), QString::fromStdString(text));
}

} // namespace kelvane::ui
