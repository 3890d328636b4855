#pragma once

#include "editor/DateListBuilder.h"
#include "editor/ItemSave.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QTableWidget;
class QTimeEdit;

namespace kelvane::ui {

// "Dates To Exclude List Builder" (TFormDatesToExclude) and "Custom Dates To Run List Builder"
// (TFormDatesToInclude): an item's list built from single dates, ranges, every-year days, whole months and
// library lists. The include builder takes a time with every date.
class DateListBuilderDialog : public QDialog {
    Q_OBJECT
public:
    DateListBuilderDialog(DateListKind kind, std::int32_t recNo, EditorMode mode, QWidget* parent = nullptr);
    // How many entries the list held when the builder closed, saved or not.
    std::size_t count() const { return m_list.count(); }
    // False when the item's list could not be read: the count then says nothing about it.
    bool listRead() const { return m_listRead; }

protected:
    void reject() override;

private:
    void addEntry(TDateTime value);
    void addRange();
    void showList();
    std::vector<std::size_t> selectedPositions() const;
    void applyDescription();
    void deleteSelected();
    void deleteAll();
    void save();
    void loadFromLibrary();
    void saveToLibrary();
    void fillDays();
    TDateTime timeOf(const QTimeEdit* edit) const;

    DateListKind m_kind;
    std::int32_t m_recNo;
    EditorMode m_mode;
    DatesList m_list;
    QDateEdit* m_single = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QTimeEdit* m_singleTime = nullptr;
    QTimeEdit* m_rangeTime = nullptr;
    QComboBox* m_month = nullptr;
    QComboBox* m_day = nullptr;
    QTimeEdit* m_monthDayTime = nullptr;
    QComboBox* m_wholeMonth = nullptr;
    QTimeEdit* m_wholeMonthTime = nullptr;
    QListWidget* m_lines = nullptr; // exclude lists
    QTableWidget* m_grid = nullptr; // include lists
    QLineEdit* m_description = nullptr;
    std::vector<bool> m_appliedStyle; // exclude lines redrawn after "Apply Description"
    bool m_listRead = true;
};

} // namespace kelvane::ui
