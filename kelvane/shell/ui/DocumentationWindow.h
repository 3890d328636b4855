#pragma once

#include "shell/Documentation.h"

#include <QDialog>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace kelvane::ui {

// "Available Kelvane Documentation": the documents of the application folder, missing ones marked, and
// Open (or a double click) to read the chosen one.
class DocumentationWindow : public QDialog {
    Q_OBJECT

public:
    explicit DocumentationWindow(std::vector<Document> documents, QWidget* parent = nullptr);
    void setDocuments(std::vector<Document> documents);
    QTreeWidget* list() const { return m_list; }

private:
    void showDescription();
    void openChosen();
    QWidget* helpOwner();

    std::vector<Document> m_documents;
    QTreeWidget* m_list;
    QLabel* m_description;
    QPushButton* m_open;
};

// Shows the window for the application folder, one for the whole program: a second call brings it to the
// front with its list looked at again.
void ShowDocumentationWindow(QWidget* parent);
// Shows the getting-started tutorial in the help window, or says why it cannot.
void ShowTutorial(QWidget* parent);

} // namespace kelvane::ui
