/*
 * Builds the documentation dialog: a three-column list of the documents handed in, a description
 * pane, and Open, Close and Help buttons. setDocuments adds the list rows in the order of
 * m_documents, and each handler maps the current row back into that vector by its index, so the
 * list and the vector must always be replaced together. Opening goes through openDocument, which
 * asks OpenDocument how the document opens and then shows the help window or a missing-document
 * message. ShowDocumentationWindow keeps a single dialog alive through a guarded static pointer
 * and refreshes its list on each later call.
 */
#include "DocumentationWindow.h"

#include "AppPaths.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/MessageBoxes.h"
#include "shell/ui/NamedButton.h"
#include "shell/ui/PlainText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kelvane::ui {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// OpenDocument decides how the document opens, and this function carries out only the part that
// needs a widget: the help window at the document's topic, or the message for a missing document.
// For OwnProgram this function does nothing more.
void openDocument(const Document& document, QWidget* helpOwner, QWidget* parent) {
    const DocumentOpening opening = OpenDocument(document);
    switch (opening.kind) {
    case DocumentOpening::HelpWindow:
        showHelp(q(opening.topic), helpOwner);
        break;
    case DocumentOpening::Missing:
        MessageBoxes::information(parent, q(opening.message));
        break;
    case DocumentOpening::OwnProgram:
        break;
    }
}

} // namespace

DocumentationWindow::DocumentationWindow(std::vector<Document> documents, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DocumentationWindow"));
    setWindowTitle(QStringLiteral("Available Kelvane Documentation"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Choose a document and press Open, or double-click it."), this));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("DocumentList"));
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("Document"), QStringLiteral("Status"), QStringLiteral("File")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->header()->setStretchLastSection(true);
    layout->addWidget(m_list, 1);

    m_description = TextLabel(this, "DocumentDescription"); // it names the folder where a document is missing
    m_description->setWordWrap(true);
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_description->setMinimumHeight(4 * fontMetrics().lineSpacing());
    m_description->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(m_description);

    auto* buttons = new QHBoxLayout;
    m_open = NamedButton(this, QStringLiteral("&Open"), "ButtonOpen",
                         QStringLiteral("Open the chosen document: the help in Kelvane's help window,\nother files "
                                        "with the program your desktop opens them with."));
    m_open->setDefault(true);
    auto* close = NamedButton(this, QStringLiteral("Close"), "ButtonClose", QStringLiteral("Close this window."));
    auto* help =
        NamedButton(this, QStringLiteral("Help"), "ButtonHelp", QStringLiteral("Read about Kelvane's documentation."));
    buttons->addStretch();
    for (QPushButton* b : {m_open, close, help})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(m_list, &QTreeWidget::currentItemChanged, this, &DocumentationWindow::showDescription);
    // A double click and Open share openChosen, so both act on the current row.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &DocumentationWindow::openChosen);
    connect(m_open, &QPushButton::clicked, this, &DocumentationWindow::openChosen);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [this] { showHelp(QString::fromLatin1(kDocumentationTopic), helpOwner()); });

    setDocuments(std::move(documents));
    resize(720, 340);
}

void DocumentationWindow::setDocuments(std::vector<Document> documents) {
    m_documents = std::move(documents);
    m_list->clear();
    // Rows of missing documents are drawn in the palette's disabled text colour in all three
    // columns. They stay selectable, so Open can still report why they cannot be read.
    const QBrush missing = palette().brush(QPalette::Disabled, QPalette::Text);
    for (const Document& d : m_documents) {
        auto* row = new QTreeWidgetItem(m_list, {q(d.title), QString::fromLatin1(DocumentStatus(d)), q(d.path)});
        row->setToolTip(0, q(d.description));
        if (!d.present)
            for (int c = 0; c < 3; ++c)
                row->setForeground(c, missing);
    }
    m_list->resizeColumnToContents(0);
    m_list->resizeColumnToContents(1);
    // After clear() the current item is already null, so with an empty list setting it to null
    // emits no change signal. The direct showDescription call covers that case by disabling Open
    // and clearing the pane.
    m_list->setCurrentItem(m_list->topLevelItem(0));
    showDescription();
}

void DocumentationWindow::showDescription() {
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    m_open->setEnabled(row >= 0);
    if (row < 0) {
        m_description->clear();
        return;
    }
    // The row index is valid in m_documents because setDocuments added the rows in the same order.
    const Document& d = m_documents[static_cast<std::size_t>(row)];
    m_description->setText(d.present ? q(d.description) : q(d.description + "\n\n" + MissingDocumentMessage(d)));
}

void DocumentationWindow::openChosen() {
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (row < 0)
        return;
    openDocument(m_documents[static_cast<std::size_t>(row)], helpOwner(), this);
}

QWidget* DocumentationWindow::helpOwner() {
    // The help window stays open when this one closes, as long as this one has an owner.
    return parentWidget() ? parentWidget() : this;
}

void ShowDocumentationWindow(QWidget* parent) {
    // The QPointer becomes null once the dialog, deleted on close, is gone, so the next call
    // builds a new dialog. While the dialog lives, the parent passed on the first call stays its
    // parent.
    static QPointer<DocumentationWindow> window;
    if (window) {
        window->setDocuments(AvailableDocumentation(AppDir()));
    } else {
        window = new DocumentationWindow(AvailableDocumentation(AppDir()), parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void ShowTutorial(QWidget* parent) {
    // The tutorial opens through the same path as a listed document, with the caller as both the
    // help owner and the message parent.
    openDocument(TutorialDocument(AppDir()), parent, parent);
}

} // namespace kelvane::ui
