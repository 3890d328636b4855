#pragma once

#include "EditorPage.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kelvane::ui {

// "Basic Information": title, item to schedule, parameters, working directory, description, the file
// properties of the item and its revision.
class BasicInformationPage : public EditorPage {
    Q_OBJECT
public:
    BasicInformationPage(EditorState& state, QWidget* parent);
    void load() override;
    void gather(EditorValues& values) const override;
    void setViewOnly() override;
    QString title() const;

signals:
    void titleEdited(const QString& title);
    // The item to schedule changed; `utility` when it is one of the pre-defined utilities.
    void commandChanged(const QString& command, bool utility);

private:
    void browseCommand();
    void chooseUtility();
    void showFileProperties(const FilePropertyTexts& texts);
    void commandEdited();

    QLineEdit* m_title = nullptr;
    QLineEdit* m_command = nullptr;
    QPushButton* m_utilitySettings = nullptr;
    QLineEdit* m_parameters = nullptr;
    QLineEdit* m_workingDir = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLabel* m_systemParameters = nullptr;
    QLabel* m_created = nullptr;
    QLabel* m_modified = nullptr;
    QLabel* m_size = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_revision = nullptr;
    QLabel* m_lastRevision = nullptr;
    QList<QWidget*> m_data;
};

} // namespace kelvane::ui
