/*
 * Opens the modal definition editor for a utility and reduces how it closed to one flag, true only
 * when the definition was saved. A utility with no editor counts as saved, and an editor value
 * outside the enumerators gives false.
 */
#include "UtilityEditors.h"

#include "utilities/ui/AppsToCloseDialog.h"
#include "utilities/ui/FilesToMonitorDialog.h"
#include "utilities/ui/FilesToPrintDialog.h"
#include "utilities/ui/MessageEditorDialog.h"

namespace kelvane::ui {

bool EditUtilityDefinition(UtilityEditor editor, std::int32_t recNo, QWidget* parent) {
    switch (editor) {
    case UtilityEditor::None:
        return true;
    case UtilityEditor::PopupMessage:
        // These two editors report saving by being accepted; the two below use their own Saved
        // result code.
        return MessageEditorDialog(recNo, parent).exec() == QDialog::Accepted;
    case UtilityEditor::FilesToPrint:
        return FilesToPrintDialog(recNo, parent).exec() == QDialog::Accepted;
    case UtilityEditor::FilesToMonitor:
        // Closed any other way than by Save, nothing was stored for the command to use.
        return FilesToMonitorDialog(recNo, parent).exec() == FilesToMonitorDialog::Saved;
    case UtilityEditor::AppsToClose:
        return AppsToCloseDialog(recNo, parent).exec() == AppsToCloseDialog::Saved;
    }
    return false;
}

} // namespace kelvane::ui
