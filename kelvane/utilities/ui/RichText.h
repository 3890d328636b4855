#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace kelvane::ui {

// Rich text of the pop-up messages (UserMsgFiles/<recno>.rtf) to and from a Qt text document: fonts,
// sizes, bold, italic, underline, strike-out, text and background colours, paragraph alignment and
// Unicode text. Pictures, tables, fields' instructions and other RTF destinations are left out when
// reading; their visible text is kept.

// Replaces the document's content; false (document left empty) when the data is not RTF.
bool ReadRtf(const QByteArray& rtf, QTextDocument& document);
QByteArray WriteRtf(const QTextDocument& document);

// The same for files; false when the file cannot be read or written, or holds no RTF.
bool LoadRtfFile(const QString& path, QTextDocument& document);
bool SaveRtfFile(const QString& path, const QTextDocument& document);

} // namespace kelvane::ui
