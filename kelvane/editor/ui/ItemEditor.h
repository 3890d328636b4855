#pragma once

#include "editor/EditorRules.h"

#include <QDialog>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace kelvane {
class ItemDraft;
}

namespace kelvane::ui {

class EditorPage;
class BasicInformationPage;
class ProcessControlPage;

// "Scheduled Item Properties" (TFormJobProperties): one item on nine tab sheets, saved through the shared
// save rules. Its sub-dialogs work on the editor's draft of the item's side lists; Save writes the item and
// the draft together, and closing without saving leaves every table as it was. exec() returns Accepted when the item
// was saved; then savedRecNo() and refreshCode() tell the main window what to refresh.
class ItemEditor : public QDialog {
    Q_OBJECT
public:
    // An existing item (edit or view); the state comes from OpenExistingItem.
    ItemEditor(EditorState state, QWidget* parent = nullptr);
    ~ItemEditor() override;

    // The main window's commands: they check the user's rights, open the editor and return the code to
    // refresh with (108 added, 109 changed, 0 nothing saved). A refusal or a table error is shown.
    static int AddScheduledItem(QWidget* parent, std::int32_t* recNo);
    static int EditScheduledItem(std::int32_t recNo, QWidget* parent);

    std::int32_t recNo() const { return m_state.recNo; }
    int refreshCode() const { return m_refreshCode; }
    const EditorState& state() const { return m_state; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void save();
    void cancel();
    void updateClock();
    bool mayClose();
    void abandonIfNew();

    bool unsavedChanges() const;

    EditorState m_state;
    std::unique_ptr<ItemDraft> m_draft;
    std::vector<EditorPage*> m_pages;
    BasicInformationPage* m_basic = nullptr;
    ProcessControlPage* m_process = nullptr;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_saveButton = nullptr;
    QAction* m_saveAction = nullptr;
    QLabel* m_notice = nullptr;
    QLabel* m_clock = nullptr;
    QLineEdit* m_creator = nullptr;
    QLabel* m_operation = nullptr;
    QLabel* m_recNo = nullptr;
    QTimer* m_clockTimer = nullptr;
    int m_refreshCode = 0;
    bool m_closing = false;
};

} // namespace kelvane::ui
