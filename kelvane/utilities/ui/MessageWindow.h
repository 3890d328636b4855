#pragma once

#include <QDialog>

class QTextBrowser;

namespace kelvane::ui {

// MorGenMsg's window: an item's pop-up message, shown until the user closes it.
class MessageWindow : public QDialog {
    Q_OBJECT
public:
    // Loads UserMsgFiles/<recno>.rtf of the application folder; a missing or unreadable message says so.
    MessageWindow(const QString& appDir, int recNo, QWidget* parent = nullptr);
    QString messageText() const;
    bool loaded() const { return m_loaded; }

private:
    QTextBrowser* m_text = nullptr;
    bool m_loaded = false;
};

} // namespace kelvane::ui
