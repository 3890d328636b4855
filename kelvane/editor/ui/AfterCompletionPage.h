#pragma once

#include "EditorPage.h"

namespace kelvane::ui {

// "After Completion": restarts of the item and the simple list of programs run after it.
class AfterCompletionPage : public EditorPage {
    Q_OBJECT
public:
    AfterCompletionPage(EditorState& state, QWidget* parent);
    void load() override;
    void gather(EditorValues&) const override {}

private:
    QLabel* m_restartIndicator = nullptr;
    QLabel* m_programsIndicator = nullptr;
};

} // namespace kelvane::ui
