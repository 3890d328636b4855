#pragma once

#include "EditorPage.h"

class QCheckBox;
class QLineEdit;

namespace kelvane::ui {

// "Misc Options": the confirmation before a run and the item's documentation file.
class MiscOptionsPage : public EditorPage {
    Q_OBJECT
public:
    MiscOptionsPage(EditorState& state, QWidget* parent);
    void load() override;
    void gather(EditorValues& values) const override;
    void setViewOnly() override;

private:
    QCheckBox* m_confirm = nullptr;
    QLineEdit* m_document = nullptr;
};

} // namespace kelvane::ui
