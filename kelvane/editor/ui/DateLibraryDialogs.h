#pragma once

#include "editor/DateListBuilder.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace kelvane::ui {

// "Save List Of Dates To Exclude Into Library" / "Save List Of Custom Dates To Run Into Library": a builder's
// list stored under a name, replacing a list of that name after asking; lists can be deleted here too.
class DateLibrarySaveDialog : public QDialog {
    Q_OBJECT
public:
    DateLibrarySaveDialog(DateListKind kind, std::vector<DatesListRec> entries, QWidget* parent = nullptr);

private:
    void refresh();
    void showChosen();
    void save();
    void deleteChosen();

    DateListKind m_kind;
    std::vector<DatesListRec> m_entries;
    std::vector<RecTitleInfo> m_lists;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QListWidget* m_titles = nullptr;
    QListWidget* m_preview = nullptr;
    QCheckBox* m_copyToLeft = nullptr;
};

// "Load Previously Saved Dates To Exclude List" / "Load Previously Saved List Of Custom Run Dates": picks a
// library list; Load closes with Accepted and chosenListId().
class DateLibraryLoadDialog : public QDialog {
    Q_OBJECT
public:
    explicit DateLibraryLoadDialog(DateListKind kind, QWidget* parent = nullptr);
    std::int32_t chosenListId() const;

private:
    void showChosen();

    DateListKind m_kind;
    std::vector<RecTitleInfo> m_lists;
    QListWidget* m_titles = nullptr;
    QListWidget* m_preview = nullptr;
    QLabel* m_description = nullptr;
};

} // namespace kelvane::ui
