#pragma once

#include "engine/ScheduleList.h"

#include <QAbstractTableModel>

namespace kelvane::ui {

// The three columns of the main window's grid over the schedule list, with its row colours.
class ScheduleListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ScheduleListModel(ScheduleList& list, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_list(list) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Call after every change of the list: the grid repaints.
    void listChanged();

private:
    ScheduleList& m_list;
};

} // namespace kelvane::ui
