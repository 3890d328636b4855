#pragma once

#include <QDialog>
#include <cstdint>

class QTextEdit;

namespace kelvane::ui {

// "Kelvane Simple Editor For Scheduled Popup Messages": the rich text of an item's pop-up message
// (UserMsgFiles/<recno>.rtf). exec() returns Accepted after "Save", Rejected otherwise; closing with unsaved
// changes, however the window is closed, asks first.
class MessageEditorDialog : public QDialog {
    Q_OBJECT
public:
    explicit MessageEditorDialog(std::int32_t recNo, QWidget* parent = nullptr);
    bool changed() const { return m_changed; }

public slots:
    void reject() override;

private:
    void chooseFont();
    void align(Qt::Alignment alignment);
    void save();

    std::int32_t m_recNo;
    bool m_changed = false;
    QTextEdit* m_text = nullptr;
};

} // namespace kelvane::ui
