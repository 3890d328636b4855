#include "MessageBoxes.h"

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

struct TestState {
    bool on = false;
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

std::pair<MessageBoxes::Answer, bool> nextAnswer(const QString& text) {
    test().shown << text;
    if (auto action = std::exchange(test().meanwhile, nullptr))
        action();
    if (test().answers.empty())
        return {MessageBoxes::Yes, true};
    auto answer = test().answers.front();
    test().answers.pop_front();
    return answer;
}

// One line for standard error and the operation log: the box's line breaks become blanks.
std::string oneLine(const QString& text) {
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line.simplified().toStdString();
}

void report(const char* kind, const QString& text) {
    const std::string line = oneLine(text);
    std::fprintf(stderr, "kelvane: %s\n", line.c_str());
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
    if (test().on)
        return false; // a test answers the boxes
    if (serviceMode())
        return true;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return true;
    return platform == QLatin1String("xcb") && !std::getenv("DISPLAY");
}

void MessageBoxes::setTestMode(bool on) {
    test().on = on;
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
    if (test().on) {
        nextAnswer(text);
        return;
    }
    if (headless()) {
        report("Information", text);
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Kelvane"), text, QMessageBox::Ok, parent);
    box.exec();
}

MessageBoxes::Answer MessageBoxes::question(QWidget* parent, const QString& caption, const QString& text) {
    if (test().on)
        return nextAnswer(text).first == Yes ? Yes : No;
    if (headless()) {
        report("Question", caption + QStringLiteral(": ") + text + QStringLiteral(" (answered No)"));
        return No;
    }
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes ? Yes : No;
}

MessageBoxes::Answer MessageBoxes::exitNotice(QWidget* parent, bool& showAgain) {
    const QString text = QStringLiteral("Do You Want To Exit Kelvane Now?");
    if (test().on) {
        auto [answer, keep] = nextAnswer(text);
        showAgain = keep;
        return answer == Yes ? Yes : No;
    }
    if (headless()) {
        showAgain = true;
        return No;
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("Kelvane Exit Notice"), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    auto* check = new QCheckBox(QStringLiteral("Show this exit screen next time"), &box);
    check->setChecked(true);
    box.setCheckBox(check);
    const bool yes = box.exec() == QMessageBox::Yes;
    showAgain = check->isChecked();
    return yes ? Yes : No;
}

void BoxSink::information(const std::string& text) {
    MessageBoxes::information(QApplication::activeWindow(), QString::fromStdString(text));
}

} // namespace kelvane::ui
