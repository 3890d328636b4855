/*
 * Holds the run-confirmation switch and the path of the item's documentation file, moved between
 * the shared record and EditorValues by load() and gather(). The path can be typed or chosen with
 * a file picker, and both ways mark the page changed. A typed path is checked when editing ends,
 * and any message from MissingDocumentMessage is shown as information only: the typed text is kept
 * either way.
 */
#include "MiscOptionsPage.h"

#include "shell/ui/FilePickers.h"
#include "shell/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvane::ui {

MiscOptionsPage::MiscOptionsPage(EditorState& state, QWidget* parent) : EditorPage(state, parent) {
    auto* layout = new QVBoxLayout(this);
    m_confirm =
        new QCheckBox(QStringLiteral("Display Confirmation Dialog Box Before Running This Scheduled Item"), this);
    m_confirm->setObjectName(QStringLiteral("CheckBoxConfirm"));
    m_confirm->setToolTip(QStringLiteral("Ask before each run whether the item should run."));
    connect(m_confirm, &QCheckBox::clicked, this, [this] { markChanged(); });
    layout->addWidget(m_confirm);
    layout->addWidget(new QLabel(QStringLiteral("Location Of Documentation File For This Scheduled Item."), this));
    auto* row = new QHBoxLayout;
    m_document = new QLineEdit(this);
    m_document->setObjectName(QStringLiteral("EditDocFilePath"));
    m_document->setMaxLength(255);
    m_document->setToolTip(QStringLiteral("A file that documents the item; the main window's Doc button opens it."));
    connect(m_document, &QLineEdit::textEdited, this, [this] { markChanged(); });
    connect(m_document, &QLineEdit::editingFinished, this, [this] {
        // MissingDocumentMessage returns an optional, and the user is told only when it holds a
        // message.
        if (auto message = MissingDocumentMessage(m_document->text().toStdString()))
            MessageBoxes::information(this, q(*message));
    });
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("ButtonBrowseDocument"));
    browse->setToolTip(QStringLiteral("Locate the documentation file."));
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file =
            FilePickers::openFile(this, QStringLiteral("Please Locate Documentation File For Item Being Scheduled."),
                                  QString(), QStringLiteral("All Files (*)"));
        // An empty result means the picker was cancelled; the old path and the change flag are
        // then left untouched.
        if (!file.isEmpty()) {
            m_document->setText(file);
            // setText does not emit textEdited, so the change is marked here by hand.
            markChanged();
        }
    });
    row->addWidget(m_document, 1);
    row->addWidget(browse);
    layout->addLayout(row);
    layout->addStretch(1);
}

void MiscOptionsPage::load() {
    m_confirm->setChecked(m_state.record.CONFIRM);
    m_document->setText(q(m_state.record.DOCUMENT));
}

void MiscOptionsPage::gather(EditorValues& v) const {
    v.confirm = m_confirm->isChecked();
    // The path is passed on exactly as typed, with no trimming or repair, unlike the count boxes
    // of other pages.
    v.document = m_document->text().toStdString();
}

void MiscOptionsPage::setViewOnly() {
    // Only the path box is painted; the confirmation check box is left as it is.
    paintSilver(m_document);
}

} // namespace kelvane::ui
