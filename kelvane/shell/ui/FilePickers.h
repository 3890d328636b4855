#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kelvane::ui {

// Every file and folder chooser of kelvane goes through here, so that tests can answer them.
class FilePickers {
public:
    // The chosen file or folder; empty when cancelled.
    static QString openFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
    static QString folder(QWidget* parent, const QString& caption, const QString& start);
    // The file to save to, an existing one to be replaced only after the user agreed; a name typed without an
    // extension gets `defaultSuffix`.
    static QString saveFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter,
                            const QString& defaultSuffix = {});

    // Test mode: no chooser is shown; each answer is taken from the queue (cancelled when it is empty).
    static void setTestMode(bool on);
    static void queueAnswer(const QString& path);
    // The captions of the choosers asked for in test mode.
    static QStringList& asked();
};

} // namespace kelvane::ui
