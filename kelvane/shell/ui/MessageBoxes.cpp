#include "MessageBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <deque>

namespace kelvane::ui {

namespace {

struct TestState {
    bool on = false;
    std::deque<std::pair<MessageBoxes::Answer, bool>> answers;
    QStringList shown;
};

TestState& test() {
    static TestState state;
    return state;
}

std::pair<MessageBoxes::Answer, bool> nextAnswer(const QString& text) {
    test().shown << text;
    if (test().answers.empty())
        return {MessageBoxes::Yes, true};
    auto answer = test().answers.front();
    test().answers.pop_front();
    return answer;
}

} // namespace

void MessageBoxes::setTestMode(bool on) {
    test().on = on;
    test().answers.clear();
    test().shown.clear();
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
    QMessageBox box(QMessageBox::Information, QStringLiteral("Kelvane"), text, QMessageBox::Ok, parent);
    box.exec();
}

MessageBoxes::Answer MessageBoxes::question(QWidget* parent, const QString& caption, const QString& text) {
    if (test().on)
        return nextAnswer(text).first == Yes ? Yes : No;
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
