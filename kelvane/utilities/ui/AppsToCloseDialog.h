#pragma once

#include "utilities/AppsToClose.h"

#include <QDialog>
#include <array>
#include <cstdint>

class QPushButton;
class QTabWidget;

namespace kelvane::ui {

class AppToClosePage;

// "Definition Of Applications To Close ": the five applications an item closes, one per tab. exec() returns
// Saved after "Save" and Cancelled after Cancel, Esc or the window's close button.
class AppsToCloseDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int Saved = 1;
    static constexpr int Cancelled = 2;

    explicit AppsToCloseDialog(std::int32_t recNo, QWidget* parent = nullptr);
    void reject() override;

private:
    void save();

    std::int32_t m_recNo;
    QTabWidget* m_tabs = nullptr;
    std::array<AppToClosePage*, kAppsToCloseCount> m_pages{};
    QPushButton* m_save = nullptr;
};

} // namespace kelvane::ui
