#pragma once

#include <QFont>
#include <QList>
#include <optional>

class QWidget;

namespace kelvane::ui {

// The font chooser of the message editor goes through here, so that tests can answer it.
class FontPicker {
public:
    // The chosen font; nullopt when cancelled.
    static std::optional<QFont> choose(QWidget* parent, const QFont& initial);

    // Test mode: no chooser is shown; each answer is taken from the queue (cancelled when it is empty).
    static void setTestMode(bool on);
    static void queueAnswer(const QFont& font);
    static void queueCancel();
    // The fonts the choosers asked for in test mode were preset with.
    static QList<QFont>& asked();
};

} // namespace kelvane::ui
