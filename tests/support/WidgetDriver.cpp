/*
 * Drives Qt widgets with simulated mouse clicks and key presses through QTest. Date and time boxes
 * are stepped section by section through stepSections. whileModal queues its steps on a zero timer
 * before calling `open`, so they run inside the dialog's own event loop.
 */
#include "WidgetDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>
#include <utility>
#include <vector>

namespace kelvane::test {

namespace {

void stepSections(QDateTimeEdit* edit, const std::vector<std::pair<int, std::function<int()>>>& sections) {
    edit->setFocus();
    // Home puts the cursor in the first section, so `sections` must list them in the order the box
    // shows them.
    QTest::keyClick(edit, Qt::Key_Home);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const auto& [target, current] = sections[i];
        // The value is read again after each press, and the guard stops after 4000 presses when
        // the target is never reached.
        for (int guard = 0; current() != target && guard < 4000; ++guard)
            QTest::keyClick(edit, current() < target ? Qt::Key_Up : Qt::Key_Down);
        if (i + 1 < sections.size())
            QTest::keyClick(edit, Qt::Key_Tab);
    }
}

} // namespace

void click(QWidget* widget) {
    if (!widget)
        return;
    // x is half the width but at most 8: a 200-pixel box is clicked at 8, a 10-pixel one at 5.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(std::min(widget->width() / 2, 8), widget->height() / 2));
}

void clickTab(QWidget& window, const QString& caption) {
    QTabBar* bar = child<QTabWidget>(window, "Tabs")->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == caption)
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
}

void choose(QComboBox* box, int index) {
    box->setFocus();
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
}

void typeOver(QWidget* box, const QString& text) {
    box->setFocus();
    // Ctrl+A selects all and Delete clears it, so the typed text replaces the whole content.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

void stepDate(QDateEdit* edit, int year, int month, int day) {
    stepSections(edit, {{month, [edit] { return edit->date().month(); }},
                        {day, [edit] { return edit->date().day(); }},
                        {year, [edit] { return edit->date().year(); }}});
}

void stepTime(QTimeEdit* edit, int hour, int minute) {
    stepSections(edit,
                 {{hour, [edit] { return edit->time().hour(); }}, {minute, [edit] { return edit->time().minute(); }}});
}

bool whileModal(const std::function<void(QDialog&)>& steps, const std::function<void()>& open) {
    bool ran = false;
    // Queued before open() so that it fires in the modal loop open() enters; `ran` stays false
    // when no modal dialog is active then.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !QTest::qWaitForWindowExposed(dialog))
            return;
        steps(*dialog);
        ran = true;
        // Rejecting a dialog that the steps left open ends its loop, so open() returns.
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    });
    open();
    return ran;
}

void whileOpen(const std::function<void(QDialog&)>& steps, const std::function<void()>& open) {
    // QVERIFY records a failure and returns from this function when no dialog ran the steps.
    QVERIFY(whileModal(steps, open));
}

QString shownText(const QString& text, Qt::TextFormat format) {
    // For example, "<b>Saved</b>" in AutoText is read as markup and gives Saved.
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

QString shownText(const QLabel* label) {
    return shownText(label->text(), label->textFormat());
}

} // namespace kelvane::test
