/*
 * Wraps the Qt font dialog behind one static entry point that tests can redirect. All members
 * share one TestState, created on first use. In test mode choose() records each preset font and
 * pops a queued answer instead of showing a dialog; otherwise QFontDialog decides.
 */
#include "FontPicker.h"

#include <QFontDialog>
#include <deque>

namespace kelvane::ui {

namespace {

struct TestState {
    bool on = false;
    std::deque<std::optional<QFont>> answers;
    QList<QFont> asked;
};

TestState& test() {
    static TestState state;
    return state;
}

} // namespace

std::optional<QFont> FontPicker::choose(QWidget* parent, const QFont& initial) {
    if (test().on) {
        test().asked << initial;
        if (test().answers.empty())
            return std::nullopt;
        std::optional<QFont> font = test().answers.front();
        test().answers.pop_front();
        return font;
    }
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, parent);
    if (!ok)
        return std::nullopt;
    return font;
}

// Switching either way empties both the queue and the record, so every test starts clean.
void FontPicker::setTestMode(bool on) {
    test().on = on;
    test().answers.clear();
    test().asked.clear();
}

void FontPicker::queueAnswer(const QFont& font) {
    test().answers.emplace_back(font);
}

void FontPicker::queueCancel() {
    test().answers.emplace_back(std::nullopt);
}

QList<QFont>& FontPicker::asked() {
    return test().asked;
}

} // namespace kelvane::ui
