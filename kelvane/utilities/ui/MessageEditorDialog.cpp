/*
 * Builds and runs the editor for an item's pop-up message: a row of format buttons acts on a rich
 * QTextEdit, with Save, Close and Help below it. The constructor loads the stored message through
 * InItemDraft and ReadRtf, then starts watching textChanged. chooseFont and align edit the
 * document and set m_changed themselves. save converts the document with WriteRtf and writes it
 * through InItemDraft. Every close path runs reject, which uses m_changed to decide whether to ask
 * before discarding edits.
 */
#include "MessageEditorDialog.h"

#include "FontPicker.h"
#include "RichText.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/MessageBoxes.h"
#include "shell/ui/NamedButton.h"
#include "store/ItemDraft.h"
#include "utilities/PopupMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextEdit>
#include <QVBoxLayout>
#include <string_view>

namespace kelvane::ui {

namespace {

// All seven buttons of the dialog are made here, so none of them takes Enter as an auto-default
// button.
QPushButton* addButton(QWidget* parent, QBoxLayout* row, const QString& text, const char* name, const QString& hint) {
    QPushButton* button = NamedButton(parent, row, text, name, hint);
    button->setAutoDefault(false); // Enter belongs to the text box: it starts a new paragraph
    return button;
}

} // namespace

MessageEditorDialog::MessageEditorDialog(std::int32_t recNo, QWidget* parent) : QDialog(parent), m_recNo(recNo) {
    setWindowTitle(QStringLiteral("Kelvane Simple Editor For Scheduled Popup Messages"));
    setObjectName(QStringLiteral("MessageEditorDialog"));
    auto* layout = new QVBoxLayout(this);

    auto* formats = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("The below format buttons are applied to selected text."), this);
    label->setObjectName(QStringLiteral("LabelFormatButtons"));
    label->setToolTip(QStringLiteral("Select text in the message, then press\na format button to change it."));
    layout->addWidget(label);
    QPushButton* font =
        addButton(this, formats, QStringLiteral("Font"), "ButtonFont",
                  QStringLiteral("Press this button to choose the font of the\nselected text, or of the text you "
                                 "type next\nwhen nothing is selected."));
    QPushButton* left = addButton(this, formats, QStringLiteral("Left Justify"), "ButtonLeftJustify",
                                  QStringLiteral("Aligns the paragraph of the cursor\nto the left edge."));
    QPushButton* center = addButton(this, formats, QStringLiteral("Center"), "ButtonCenter",
                                    QStringLiteral("Centres the paragraph of the cursor."));
    QPushButton* right = addButton(this, formats, QStringLiteral("Right Justify"), "ButtonRightJustify",
                                   QStringLiteral("Aligns the paragraph of the cursor\nto the right edge."));
    formats->addStretch();
    layout->addLayout(formats);

    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("EditMessage"));
    m_text->setToolTip(QStringLiteral("Type the message to show at the scheduled time."));
    // Rich text is accepted so pasted formatting is kept and can be saved back as RTF.
    m_text->setAcceptRichText(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_text, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* save = addButton(this, buttons, QStringLiteral("Save"), "ButtonSave",
                                  QStringLiteral("Press this button to save the message\nand close this window."));
    QPushButton* close = addButton(this, buttons, QStringLiteral("Close"), "ButtonClose",
                                   QStringLiteral("Press this button to close this window\nwithout saving."));
    QPushButton* help = addButton(this, buttons, QStringLiteral("Help"), "ButtonHelp",
                                  QStringLiteral("Press this button to read about\nscheduled pop-up messages."));
    layout->addLayout(buttons);

    // The box is filled only when reading inside the draft yields text; otherwise it starts empty.
    if (const std::optional<std::string> rtf = InItemDraft(m_recNo, [&] { return ReadMessageFile(m_recNo); }))
        ReadRtf(QByteArray::fromStdString(*rtf), *m_text->document()); // unreadable text leaves the box empty
    // The loaded text is the starting point: the document is marked unmodified and m_changed is
    // reset. textChanged is connected only after this, so loading itself never marks the message
    // changed.
    m_text->document()->setModified(false);
    m_changed = false;

    connect(m_text, &QTextEdit::textChanged, this, [this] { m_changed = true; });
    connect(font, &QPushButton::clicked, this, &MessageEditorDialog::chooseFont);
    connect(left, &QPushButton::clicked, this, [this] { align(Qt::AlignLeft); });
    connect(center, &QPushButton::clicked, this, [this] { align(Qt::AlignHCenter); });
    connect(right, &QPushButton::clicked, this, [this] { align(Qt::AlignRight); });
    connect(save, &QPushButton::clicked, this, &MessageEditorDialog::save);
    connect(close, &QPushButton::clicked, this, &MessageEditorDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { showHelp(QStringLiteral("Popup_Message_Editor"), this); });
    m_text->setFocus();
    resize(620, 420);
}

// Presets the chooser with the font at the cursor; a cancel leaves both the text and m_changed as
// they were.
void MessageEditorDialog::chooseFont() {
    if (const std::optional<QFont> font = FontPicker::choose(this, m_text->currentFont())) {
        QTextCharFormat format;
        format.setFont(*font);
        // Applies to the selection, or else to the text typed next at the cursor.
        m_text->mergeCurrentCharFormat(format);
        m_changed = true;
    }
    // Focus returns to the text whether or not a font was chosen, so the next keystroke edits the
    // message.
    m_text->setFocus();
}

// Aligns the paragraphs of the cursor or selection, and counts as a change even when the alignment
// was already the same.
void MessageEditorDialog::align(Qt::Alignment alignment) {
    m_text->setAlignment(alignment);
    m_changed = true;
    m_text->setFocus();
}

void MessageEditorDialog::save() {
    // The whole document is converted first; WriteMessageFile then gets a view of these bytes,
    // which stays valid only while rtf is in scope.
    const QByteArray rtf = WriteRtf(*m_text->document());
    if (const auto problem = InItemDraft(m_recNo, [&] {
            return WriteMessageFile(m_recNo, std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size())));
        })) {
        // A problem text is shown and the dialog stays open with m_changed untouched, so a later
        // close still asks.
        MessageBoxes::information(this, QString::fromStdString(*problem));
        return;
    }
    // After a successful save changed() reports false; QDialog::accept is called directly and does
    // not pass through reject.
    m_changed = false;
    QDialog::accept();
}

void MessageEditorDialog::reject() {
    // Close, Escape and the window's close box all come here.
    if (m_changed && MessageBoxes::question(this, windowTitle(),
                                            QStringLiteral("Edited message was not saved.  Do you wish to close "
                                                           "without saving?")) != MessageBoxes::Yes)
        return;
    QDialog::reject();
}

} // namespace kelvane::ui
