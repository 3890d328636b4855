/*
 * Two read-only dialogs. One shows a description in a plain-text box; the other lists pairs of
 * strings in a two-column table. In both, the only button is Close, wired to reject, so exec
 * returns Rejected.
 */
#include "ItemWindows.h"

#include "engine/ItemCommands.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelvane::ui {

DescriptionZoom::DescriptionZoom(const QString& description, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormDescriptionZoom"));
    setWindowTitle(QStringLiteral("Description"));
    auto* layout = new QVBoxLayout(this);
    // Plain text is shown as given, with no formatting applied; the scroll bar stays visible even
    // for short text.
    auto* text = new QPlainTextEdit(description, this);
    text->setReadOnly(true);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 420);
}

CustomDatesBrowse::CustomDatesBrowse(const std::vector<std::pair<std::string, std::string>>& rows, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TFormCustomDatesListBrowse"));
    setWindowTitle(QStringLiteral("Custom List Of Dates And Times"));
    auto* layout = new QVBoxLayout(this);
    // The table is created with one row per pair, so setItem fills rows that already exist; the
    // first string of each pair goes into column 0 and the second into column 1.
    m_grid = new QTableWidget(static_cast<int>(rows.size()), 2, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Scheduled Run Date And Time"), QStringLiteral("Description")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 260);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        m_grid->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(rows[r].first)));
        m_grid->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(rows[r].second)));
    }
    layout->addWidget(m_grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 400);
}

} // namespace kelvane::ui
