/*
 * Shows the schedule list as a flat Qt table of three columns, where grid row i reads list entry i
 * + 1 because the list counts its entries from 1. The title, type name and next-run text come
 * straight from the entry. The row background follows the list's colour for that entry, and the
 * text is always black. The model keeps no copy of the list, so listChanged must be called after
 * every change for views to read it again.
 */
#include "ScheduleListModel.h"

#include <QBrush>
#include <QColor>

namespace kelvane::ui {

int ScheduleListModel::rowCount(const QModelIndex& parent) const {
    // Only the invisible root has rows; a valid parent is a cell, and in a flat table a cell has
    // no children.
    return parent.isValid() ? 0 : m_list.count();
}

int ScheduleListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant ScheduleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int entry = index.row() + 1; // grid row i shows list entry i
    const TSchedItemInfo& e = m_list.entry(entry);
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            return QString::fromStdString(e.title);
        case 1:
            return QString::fromStdString(e.typeName);
        default:
            return QString::fromStdString(e.nextRunText);
        }
    }
    if (role == Qt::BackgroundRole) {
        // Unknown or default colours fall back to a white background.
        switch (m_list.colour(entry)) {
        case RowColour::Aqua:
            return QBrush(QColor(0, 255, 255));
        case RowColour::Yellow:
            return QBrush(QColor(255, 255, 0));
        case RowColour::Lime:
            return QBrush(QColor(0, 255, 0));
        default:
            return QBrush(Qt::white);
        }
    }
    if (role == Qt::ForegroundRole)
        return QBrush(Qt::black);
    return {};
}

QVariant ScheduleListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const headings[] = {"Title", "Schedule Type", "Next Run"};
    return section >= 0 && section < 3 ? QString::fromLatin1(headings[section]) : QString();
}

void ScheduleListModel::listChanged() {
    // An empty reset tells each attached view that anything may have changed, so counts and cells
    // are read again from the list.
    beginResetModel();
    endResetModel();
}

} // namespace kelvane::ui
