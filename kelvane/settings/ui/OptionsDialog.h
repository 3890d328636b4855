#pragma once

#include "settings/Options.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QTabWidget;

namespace kelvane::ui {

// "Options": display formats, how Kelvane starts, and whether closing it asks first.
class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    // `exitConfirm` is the main window's exit confirmation, set on OK.
    OptionsDialog(std::string& exitConfirm, QWidget* parent = nullptr);
    OptionsForm form() const;

private:
    void apply();

    std::string& m_exitConfirm;
    QTabWidget* m_tabs = nullptr;
    QComboBox* m_nextRun = nullptr;
    QComboBox* m_clock = nullptr;
    QCheckBox *m_runAtStartup = nullptr, *m_skipLogin = nullptr, *m_startLocked = nullptr, *m_startMinimized = nullptr,
              *m_stealth = nullptr, *m_exitConfirmBox = nullptr, *m_notifyBox = nullptr;
};

} // namespace kelvane::ui
