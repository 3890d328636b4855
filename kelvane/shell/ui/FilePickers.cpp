/*
 * Wraps the Qt file and folder dialogs behind one switch. In test mode each call records its
 * caption and takes its result from a shared queue of prepared answers instead of showing a
 * dialog. setTestMode resets both the queue and the record, so a test switches it on first and
 * queues its answers afterwards.
 */
#include "FilePickers.h"

#include <QFileDialog>
#include <deque>

namespace kelvane::ui {

namespace {

struct TestState {
    bool on = false;
    std::deque<QString> answers;
    QStringList asked;
};

TestState& test() {
    static TestState state;
    return state;
}

// Every caption is recorded, whether or not an answer is queued. An empty queue returns an empty
// string, which callers take as cancelled.
QString answer(const QString& caption) {
    test().asked << caption;
    if (test().answers.empty())
        return {};
    QString path = test().answers.front();
    test().answers.pop_front();
    return path;
}

} // namespace

QString FilePickers::openFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
    if (test().on)
        return answer(caption);
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString FilePickers::folder(QWidget* parent, const QString& caption, const QString& start) {
    if (test().on)
        return answer(caption);
    return QFileDialog::getExistingDirectory(parent, caption, start);
}

QString FilePickers::saveFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter,
                              const QString& defaultSuffix) {
    if (test().on)
        return answer(caption);
    // A dialog object is built here, rather than calling the static helper, so that the default
    // suffix can be set.
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void FilePickers::setTestMode(bool on) {
    test().on = on;
    test().answers.clear();
    test().asked.clear();
}

void FilePickers::queueAnswer(const QString& path) {
    test().answers.push_back(path);
}

QStringList& FilePickers::asked() {
    return test().asked;
}

} // namespace kelvane::ui
