/*
 * Turns tool tips on or off program-wide through one event filter on the application, created on
 * first use.
 */
#include "Hints.h"

#include "shell/ShellRules.h"

#include <QApplication>
#include <QEvent>

namespace kelvane::ui {

namespace {

// Swallows every tool tip of the application while hints are off.
class HintFilter : public QObject {
public:
    bool shown = true;
    bool eventFilter(QObject*, QEvent* event) override { return !shown && event->type() == QEvent::ToolTip; }
};

HintFilter& filter() {
    // The filter is created once, on the first call, which needs qApp to exist. Parenting it to
    // qApp deletes it together with the application.
    static HintFilter* f = [] {
        auto* created = new HintFilter;
        created->setParent(qApp);
        qApp->installEventFilter(created);
        return created;
    }();
    return *f;
}

} // namespace

bool HintsShown() {
    return filter().shown;
}

QString ToggleHints() {
    filter().shown = !filter().shown;
    return QString::fromLatin1(filter().shown ? kHintsOnMessage : kHintsOffMessage);
}

} // namespace kelvane::ui
