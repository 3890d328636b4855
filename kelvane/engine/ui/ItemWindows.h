#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QTableWidget;

namespace kelvane::ui {

// "Description": a description at full size, read-only (TFormDescriptionZoom).
class DescriptionZoom : public QDialog {
    Q_OBJECT
public:
    DescriptionZoom(const QString& description, QWidget* parent = nullptr);
};

// "Custom List Of Dates And Times": an item's custom run dates, read-only (TFormCustomDatesListBrowse).
class CustomDatesBrowse : public QDialog {
    Q_OBJECT
public:
    // The rows as CustomRunDateRows gives them.
    CustomDatesBrowse(const std::vector<std::pair<std::string, std::string>>& rows, QWidget* parent = nullptr);
    QTableWidget* grid() const { return m_grid; }

private:
    QTableWidget* m_grid;
};

} // namespace kelvane::ui
