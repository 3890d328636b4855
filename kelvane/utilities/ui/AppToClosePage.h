#pragma once

#include "utilities/AppsToClose.h"

#include <QWidget>

class QComboBox;
class QLineEdit;

namespace kelvane::ui {

// One "Application N" tab of the applications-to-close editor: it moves one definition between its controls
// and a plain value; it never saves or checks.
class AppToClosePage : public QWidget {
    Q_OBJECT
public:
    explicit AppToClosePage(int number, QWidget* parent = nullptr);
    void load(const AppToClose& app);
    AppToClose store() const;

private:
    QLineEdit* m_title = nullptr;
    QComboBox* m_titleCase = nullptr;
    QComboBox* m_titleMatch = nullptr;
    QLineEdit* m_task = nullptr;
    QComboBox* m_taskCase = nullptr;
    QComboBox* m_taskMatch = nullptr;
    QComboBox* m_force = nullptr;
};

} // namespace kelvane::ui
