/*
 * Converts between RTF bytes and a QTextDocument in both directions. RtfReader walks the bytes
 * once, keeping a stack of GroupState copies for the braces. Text bytes collect in m_bytes and are
 * decoded by the active code page into m_pending. flush() then hands them to the current
 * destination: the document, the font table, the colour table or nowhere. RtfWriter emits one
 * \pard paragraph per block and one braced run per fragment, collecting fonts and colours as it
 * goes, then puts the tables in front.
 */
#include "RichText.h"

#include <QColor>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>
#include <iconv.h>
#include <vector>

namespace kelvane::ui {

namespace {

// ----- Reading -------------------------------------------------------------------------------------------

enum class Destination { Text, FontTable, ColorTable, Skip };

// Character formatting of one group. It is copied along with the group, so a closing brace
// restores the outer formatting.
struct CharState {
    int font = -1; // -1: the document's default font
    // RTF sizes are in half points: the default 24 is 12 pt.
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false;
    int foreground = 0, background = 0; // colour table indexes; 0 is "automatic"
};

struct GroupState {
    CharState chars;
    Qt::Alignment alignment = Qt::AlignLeft;
    int unicodeSkip = 1;
    Destination destination = Destination::Text;
};

// One font table entry; its codePage comes from \fcharset or \cpg.
struct Font {
    QString name;
    int codePage = 0; // 0: the document's
};

// The Windows code page of an RTF character set.
int codePageOfCharset(int charset) {
    // Any charset not listed gives 0, which callers read as "use the document's code page".
    switch (charset) {
    case 0:
        return 1252;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    default:
        return 0;
    }
}

// Turns raw text bytes into a QString for a Windows code page. 65001 is taken directly as UTF-8.
// Any other positive value is opened in iconv as "CP<n>", and 0 or a negative value falls back to
// CP1252. If iconv does not know the name, the bytes are read as Latin-1.
QString decodeBytes(const QByteArray& bytes, int codePage) {
    if (bytes.isEmpty())
        return {};
    if (codePage == 65001)
        return QString::fromUtf8(bytes);
    const QByteArray name = "CP" + QByteArray::number(codePage > 0 ? codePage : 1252);
    iconv_t cd = ::iconv_open("UTF-8", name.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes);
    QByteArray in = bytes;
    // Sized at four UTF-8 bytes per input byte plus four spare.
    QByteArray out(bytes.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = static_cast<std::size_t>(in.size()), outLeft = static_cast<std::size_t>(out.size());
    while (inLeft > 0) {
        if (::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            // With fewer than three bytes of room, no replacement character fits, so decoding
            // stops with what it has.
            if (outLeft < 3)
                break;
            // A byte the code page does not define becomes the replacement character.
            ++inPtr;
            --inLeft;
            *outPtr++ = '\xEF', *outPtr++ = '\xBF', *outPtr++ = '\xBD';
            outLeft -= 3;
        }
    }
    ::iconv_close(cd);
    // Only the bytes actually written are converted, so the zero padding of out is dropped.
    return QString::fromUtf8(out.constData(), static_cast<int>(outPtr - out.data()));
}

// Single-pass RTF parser that rebuilds a QTextDocument. It holds a reference to the input bytes,
// so they must outlive read().
class RtfReader {
public:
    RtfReader(const QByteArray& data, QTextDocument& document) : m_data(data), m_doc(document), m_cursor(&document) {}

    // Returns false and leaves the document as it was when the data does not start with "{\rtf".
    // Otherwise it clears the document, parses to the end and returns true whatever follows. The
    // base GroupState pushed here sits under the document's own group, so endGroup can tell the
    // two apart.
    bool read() {
        if (!m_data.startsWith("{\\rtf"))
            return false;
        m_doc.clear();
        m_cursor = QTextCursor(&m_doc);
        m_stack.push_back(GroupState());
        while (m_pos < m_data.size()) {
            const char c = m_data[m_pos];
            if (c == '{') {
                // Pending text is flushed before the brace so it keeps the format of its own
                // group. The new group starts as a copy of the current one, and m_groupStart lets
                // the next control word declare a destination.
                flush();
                ++m_pos;
                m_stack.push_back(m_stack.back());
                m_groupStart = true;
                continue;
            }
            if (c == '}') {
                flush();
                ++m_pos;
                endGroup();
                continue;
            }
            if (c == '\\') {
                controlWord();
                continue;
            }
            m_groupStart = false;
            ++m_pos;
            // Raw line breaks are only layout in RTF and carry no text.
            if (c == '\r' || c == '\n')
                continue;
            // Inside the colour table, plain characters other than ";" are ignored; the \red,
            // \green and \blue words fill m_color.
            if (state().destination == Destination::ColorTable) {
                if (c == ';') {
                    // Each ";" ends one entry; the first, empty one stands for "automatic".
                    m_colors.push_back(m_colorSet ? m_color : QColor());
                    m_color = QColor(0, 0, 0);
                    m_colorSet = false;
                }
                continue;
            }
            // Every other byte is text, gathered for decoding with the code page in force.
            text(QByteArray(1, c));
        }
        flush();
        // If the document group never closed, the last paragraph still gets the alignment in force
        // at the end.
        if (!m_documentEnded)
            m_cursor.setBlockFormat(blockFormat());
        return true;
    }

private:
    GroupState& state() { return m_stack.back(); }

    void endGroup() {
        // A stray "}" with only the base state left is ignored, so the stack never empties.
        if (m_stack.size() <= 1)
            return;
        if (m_stack.size() == 2) {
            // The document's group ends: its last paragraph has no \par of its own.
            m_cursor.setBlockFormat(blockFormat());
            m_documentEnded = true;
        }
        const GroupState closing = m_stack.back();
        m_stack.pop_back();
        // A font entry still waiting for its ";" when a font table group closes is stored anyway.
        if (closing.destination == Destination::FontTable && !m_fontName.isEmpty()) {
            storeFont();
        }
        m_groupStart = false;
    }

    // Stores the gathered name under the number from \f, without its trailing ";" and outer
    // blanks, then resets the entry state. A name with no \f before it (number -1) is dropped.
    // Example: "\f1\fcharset204 Times;" stores font 1 as "Times" with code page 1251.
    void storeFont() {
        QString name = m_fontName.trimmed();
        if (name.endsWith(QLatin1Char(';')))
            name.chop(1);
        if (m_fontNumber >= 0)
            m_fonts[m_fontNumber] = Font{name.trimmed(), m_fontCodePage};
        m_fontName.clear();
        m_fontNumber = -1;
        m_fontCodePage = 0;
    }

    // Code page for body text. It is the one named by the group's font, or by the \deff font when
    // no \f is set. Otherwise it is the \ansicpg value, 1252 by default.
    int currentCodePage() const {
        const int font = m_stack.back().chars.font >= 0 ? m_stack.back().chars.font : m_defaultFont;
        const auto it = m_fonts.constFind(font);
        return it != m_fonts.constEnd() && it->codePage > 0 ? it->codePage : m_codePage;
    }

    // Text bytes of the current destination, and characters already decoded (from \u).
    void text(const QByteArray& bytes) {
        if (m_skipCount > 0) {
            --m_skipCount;
            return;
        }
        m_bytes += bytes;
    }
    void unicode(char16_t unit) {
        decodePending();
        m_pending += QChar(unit);
        m_skipCount = state().unicodeSkip;
    }
    void decodePending() {
        if (m_bytes.isEmpty())
            return;
        // Font names decode with their own \fcharset or \cpg code page, or else the document's;
        // text uses currentCodePage().
        m_pending += decodeBytes(m_bytes, state().destination == Destination::FontTable
                                              ? m_fontCodePage ? m_fontCodePage : m_codePage
                                              : currentCodePage());
        m_bytes.clear();
    }

    // Hands the text gathered so far to its destination, in the character format of the current group.
    void flush() {
        decodePending();
        if (m_pending.isEmpty())
            return;
        switch (state().destination) {
        case Destination::Text:
            m_cursor.insertText(m_pending, charFormat());
            break;
        case Destination::FontTable:
            // A font name can arrive over several flushes; the entry is stored as soon as its ";"
            // has arrived.
            m_fontName += m_pending;
            if (m_fontName.contains(QLatin1Char(';')))
                storeFont();
            break;
        case Destination::ColorTable:
        case Destination::Skip:
            break;
        }
        m_pending.clear();
    }

    // Builds the Qt format from the top CharState. The family comes from the font table, falling
    // back to the \deff font, and the size is halfPoints / 2, so \fs21 gives 10.5 pt. Colours
    // apply only when their index points to a valid table entry, so index 0 or an out-of-range
    // index leaves the default colour.
    QTextCharFormat charFormat() const {
        const CharState& s = m_stack.back().chars;
        QTextCharFormat f;
        const int fontNumber = s.font >= 0 ? s.font : m_defaultFont;
        if (const auto it = m_fonts.constFind(fontNumber); it != m_fonts.constEnd() && !it->name.isEmpty())
            f.setFontFamilies({it->name});
        f.setFontPointSize(s.halfPoints / 2.0);
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        f.setFontStrikeOut(s.strike);
        if (s.foreground > 0 && s.foreground < m_colors.size() && m_colors[s.foreground].isValid())
            f.setForeground(m_colors[s.foreground]);
        if (s.background > 0 && s.background < m_colors.size() && m_colors[s.background].isValid())
            f.setBackground(m_colors[s.background]);
        return f;
    }

    QTextBlockFormat blockFormat() const {
        QTextBlockFormat f;
        f.setAlignment(m_stack.back().alignment);
        return f;
    }

    // Ends the current paragraph: its block takes the alignment in force at \par, and the new
    // block starts with the same alignment and character format. Outside the document's text only
    // the flush happens.
    void paragraph() {
        flush();
        if (state().destination != Destination::Text)
            return;
        m_cursor.setBlockFormat(blockFormat());
        m_cursor.insertBlock(blockFormat(), charFormat());
    }

    // Special characters go through the same fallback skip as decoded text. Pending bytes are
    // decoded first to keep order. In colour tables and skipped groups nothing is added.
    void insertCharacter(QChar c) {
        if (state().destination == Destination::Text || state().destination == Destination::FontTable) {
            decodePending();
            if (m_skipCount > 0) {
                --m_skipCount;
                return;
            }
            m_pending += c;
        }
    }

    // Parses "\word", an optional parameter of digits with a leading "-", and one optional blank
    // delimiter; a non-letter goes to controlSymbol instead. A parameter counts only when it
    // converts to an int. So "\b0" turns bold off, while a bare "\b" or one followed only by "-"
    // leaves hasParam false.
    void controlWord() {
        ++m_pos; // the backslash
        if (m_pos >= m_data.size())
            return;
        const char c = m_data[m_pos];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        const int start = m_pos;
        while (m_pos < m_data.size() && std::isalpha(static_cast<unsigned char>(m_data[m_pos])))
            ++m_pos;
        const QByteArray word = m_data.mid(start, m_pos - start);
        bool hasParam = false;
        int param = 0;
        const int numberStart = m_pos;
        if (m_pos < m_data.size() &&
            (m_data[m_pos] == '-' || std::isdigit(static_cast<unsigned char>(m_data[m_pos])))) {
            ++m_pos;
            while (m_pos < m_data.size() && std::isdigit(static_cast<unsigned char>(m_data[m_pos])))
                ++m_pos;
            bool ok = false;
            param = m_data.mid(numberStart, m_pos - numberStart).toInt(&ok);
            hasParam = ok;
        }
        if (m_pos < m_data.size() && m_data[m_pos] == ' ')
            ++m_pos; // the delimiting blank belongs to the control word
        // Whether this word opened its group is captured before clearing, so only the first word
        // after "{" (or after "{\*") can set a destination.
        const bool atGroupStart = m_groupStart;
        m_groupStart = false;
        apply(word, hasParam, param, atGroupStart);
    }

    void controlSymbol(char c) {
        // "{\*\name": the destination's name still comes first in its group.
        if (c != '*')
            m_groupStart = false;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            text(QByteArray(1, c));
            break;
        // \'hh adds one raw byte given in hex, decoded later with the active code page; under code
        // page 1252, \'e9 becomes é.
        case '\'': {
            const QByteArray hex = m_data.mid(m_pos, 2);
            m_pos += 2;
            bool ok = false;
            const int value = hex.toInt(&ok, 16);
            if (ok)
                text(QByteArray(1, static_cast<char>(value)));
            break;
        }
        case '~':
            insertCharacter(QChar(0x00A0));
            break;
        case '_':
            insertCharacter(QChar(0x2011));
            break;
        case '-':
            break; // optional hyphen
        // \* only marks the next control word, so returning here keeps m_starred set for it.
        case '*':
            m_starred = true;
            return;
        // A backslash before a line break counts as \par.
        case '\r':
        case '\n':
            paragraph();
            break;
        default:
            break;
        }
        m_starred = false;
    }

    // Acts on one control word. Destination words are recognised only at a group start. After
    // that, a Skip group swallows every word, and the colour and font tables take their own words.
    // All other words change document settings, insert characters, or flush and then change the
    // group's formatting. on is true for a bare word or a non-zero parameter.
    void apply(const QByteArray& w, bool hasParam, int p, bool atGroupStart) {
        GroupState& s = state();
        const bool on = !hasParam || p != 0;
        const bool starred = m_starred;
        m_starred = false;

        // A group opened by any of these names is skipped along with its nested groups, because
        // pushed groups inherit the Skip destination.
        static const QByteArray skipped[] = {"stylesheet",
                                             "info",
                                             "pict",
                                             "header",
                                             "footer",
                                             "headerl",
                                             "headerr",
                                             "headerf",
                                             "footerl",
                                             "footerr",
                                             "footerf",
                                             "footnote",
                                             "object",
                                             "fldinst",
                                             "xe",
                                             "tc",
                                             "listtable",
                                             "listoverridetable",
                                             "revtbl",
                                             "rsidtbl",
                                             "themedata",
                                             "colorschememapping",
                                             "datastore",
                                             "latentstyles",
                                             "pgdsctbl",
                                             "filetbl",
                                             "nonshppict",
                                             "generator",
                                             "xmlnstbl",
                                             "mmathPr",
                                             "userprops",
                                             "private",
                                             "bkmkstart",
                                             "bkmkend",
                                             "template",
                                             "listtext",
                                             "pntext",
                                             "pntxta",
                                             "pntxtb",
                                             "shpinst",
                                             "sp",
                                             "sn",
                                             "sv",
                                             "atnid",
                                             "atnauthor",
                                             "annotation",
                                             "formfield",
                                             "datafield",
                                             "wgrffmtfilter",
                                             "operator",
                                             "company",
                                             "author",
                                             "title",
                                             "doccomm",
                                             "comment",
                                             "subject",
                                             "keywords",
                                             "ftnsep",
                                             "ftnsepc",
                                             "ftncn",
                                             "aftnsep",
                                             "aftnsepc",
                                             "aftncn",
                                             "background",
                                             "passwordhash",
                                             "pnseclvl",
                                             "defchp",
                                             "defpap",
                                             "ud"};
        if (atGroupStart) {
            if (w == "fonttbl") {
                s.destination = Destination::FontTable;
                return;
            }
            if (w == "colortbl") {
                s.destination = Destination::ColorTable;
                // A new colour table replaces any earlier one.
                m_colors.clear();
                m_color = QColor(0, 0, 0);
                m_colorSet = false;
                return;
            }
            for (const QByteArray& name : skipped) {
                if (w == name) {
                    s.destination = Destination::Skip;
                    return;
                }
            }
            if (starred) {
                s.destination = Destination::Skip; // an optional destination we do not know
                return;
            }
        }
        if (s.destination == Destination::Skip)
            return;

        if (s.destination == Destination::ColorTable) {
            // Components an entry does not give stay 0, because m_color restarts as black after
            // each ";". Example: "\red255\green0\blue0;" after the leading ";" becomes index 1.
            if (w == "red")
                m_color.setRed(p), m_colorSet = true;
            else if (w == "green")
                m_color.setGreen(p), m_colorSet = true;
            else if (w == "blue")
                m_color.setBlue(p), m_colorSet = true;
            return;
        }
        if (s.destination == Destination::FontTable) {
            // A new \f inside the table first stores any name still pending, then starts the next
            // entry.
            if (w == "f") {
                if (!m_fontName.isEmpty())
                    storeFont();
                m_fontNumber = p;
            } else if (w == "fcharset") {
                m_fontCodePage = codePageOfCharset(p);
            } else if (w == "cpg") {
                m_fontCodePage = p;
            }
            return;
        }

        if (w == "ansicpg")
            m_codePage = p;
        else if (w == "deff")
            m_defaultFont = p;
        else if (w == "uc")
            s.unicodeSkip = p;
        else if (w == "u") {
            flush();
            unicode(static_cast<char16_t>(p < 0 ? p + 65536 : p));
        } else if (w == "par" || w == "sect" || w == "page" || w == "row")
            paragraph();
        else if (w == "line")
            insertCharacter(QChar(0x2028));
        else if (w == "tab" || w == "cell")
            insertCharacter(QLatin1Char('\t'));
        else if (w == "emdash")
            insertCharacter(QChar(0x2014));
        else if (w == "endash")
            insertCharacter(QChar(0x2013));
        else if (w == "lquote")
            insertCharacter(QChar(0x2018));
        else if (w == "rquote")
            insertCharacter(QChar(0x2019));
        else if (w == "ldblquote")
            insertCharacter(QChar(0x201C));
        else if (w == "rdblquote")
            insertCharacter(QChar(0x201D));
        else if (w == "bullet")
            insertCharacter(QChar(0x2022));
        else if (w == "emspace" || w == "enspace" || w == "qmspace")
            insertCharacter(QLatin1Char(' '));
        else {
            flush(); // formatting changes apply from here on
            CharState& c = s.chars;
            if (w == "pard")
                s.alignment = Qt::AlignLeft;
            else if (w == "ql")
                s.alignment = Qt::AlignLeft;
            else if (w == "qc")
                s.alignment = Qt::AlignHCenter;
            else if (w == "qr")
                s.alignment = Qt::AlignRight;
            else if (w == "qj")
                s.alignment = Qt::AlignJustify;
            else if (w == "plain")
                c = CharState();
            else if (w == "f")
                c.font = p;
            else if (w == "fs")
                c.halfPoints = hasParam && p > 0 ? p : 24;
            else if (w == "b")
                c.bold = on;
            else if (w == "i")
                c.italic = on;
            else if (w == "ul")
                c.underline = on;
            else if (w == "ulnone")
                c.underline = false;
            else if (w.startsWith("ul") && w != "ulc")
                c.underline = on; // \uld, \ulw, \ulwave...
            else if (w == "strike" || w == "striked")
                c.strike = on;
            else if (w == "cf")
                c.foreground = p;
            else if (w == "highlight" || w == "cb" || w == "chcbpat")
                c.background = p;
        }
    }

    // References to the caller's bytes and document; both must outlive the reader.
    const QByteArray& m_data;
    QTextDocument& m_doc;
    QTextCursor m_cursor;
    // Never empty during parsing, because endGroup keeps the base state.
    std::vector<GroupState> m_stack;
    int m_pos = 0;
    // m_documentEnded is set once the document's outermost group has closed.
    bool m_groupStart = false, m_starred = false, m_documentEnded = false;
    int m_skipCount = 0;
    // Values of \ansicpg and \deff, with RTF's usual defaults of 1252 and font 0.
    int m_codePage = 1252, m_defaultFont = 0;
    // m_bytes holds text bytes not yet decoded; m_pending holds decoded text awaiting flush().
    QByteArray m_bytes;
    QString m_pending;
    QHash<int, Font> m_fonts;
    // The font entry being read: its name so far, its number (-1 before any \f) and its code page.
    QString m_fontName;
    int m_fontNumber = -1, m_fontCodePage = 0;
    // Index 0 of the table is the automatic entry, an invalid QColor. m_color is the entry being
    // read, and m_colorSet tells whether any component was given.
    QVector<QColor> m_colors;
    QColor m_color;
    bool m_colorSet = false;
};

// ----- Writing -------------------------------------------------------------------------------------------

QByteArray escaped(const QString& text) {
    // Escapes text for one RTF run. Braces and backslashes get a backslash, tabs and line breaks
    // become \tab and \line, and printable ASCII passes as it is. Other control characters below
    // 0x20 are dropped.
    QByteArray out;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == 0x2028 || u == '\n') {
            out += "\\line ";
        } else if (u == 0x00A0) {
            out += "\\~";
        } else if (u >= 0x20 && u < 0x80) {
            out += static_cast<char>(u);
        } else if (u >= 0x80) {
            // Every other character as its UTF-16 unit, with "?" for readers without Unicode.
            out += "\\u" + QByteArray::number(static_cast<int>(static_cast<std::int16_t>(u))) + "?";
        }
    }
    return out;
}

// Serialises a document into the RTF dialect the reader understands. write() builds the body first
// because fontIndex and colorIndex fill m_fonts and m_colors while runs are written. The tables
// are then emitted in front of the body.
class RtfWriter {
public:
    explicit RtfWriter(const QTextDocument& document) : m_doc(document) {}

    QByteArray write() {
        QByteArray body;
        bool first = true;
        // \par separates paragraphs rather than ending them: the last block has none, and the
        // reader closes it at the final brace.
        for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
            if (!first)
                body += "\\par\n";
            first = false;
            body += "\\pard" + alignment(block.blockFormat().alignment());
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.isValid())
                    body += run(fragment.charFormat(), fragment.text());
            }
            // An empty paragraph still gets one empty run, so its font and size survive a round
            // trip.
            if (block.begin().atEnd())
                body += run(block.charFormat(), QString());
        }
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + escaped(m_fonts[i]) + ";}";
        // The leading ";" writes automatic entry 0, so the colour at position i of m_colors is
        // referenced as \cf(i+1).
        out += "}\n{\\colortbl ;";
        for (const QColor& c : m_colors)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
                   QByteArray::number(c.blue()) + ";";
        out += "}\n\\viewkind4\n" + body + "\n}\n";
        return out;
    }

private:
    // Maps horizontal alignment to RTF; anything other than centre, right or justify becomes \ql.
    static QByteArray alignment(Qt::Alignment a) {
        if (a & Qt::AlignHCenter)
            return "\\qc";
        if (a & Qt::AlignRight)
            return "\\qr";
        if (a & Qt::AlignJustify)
            return "\\qj";
        return "\\ql";
    }

    // Fonts are numbered by first use starting at 0, and each family is listed once.
    int fontIndex(const QString& family) {
        int i = m_fonts.indexOf(family);
        if (i < 0) {
            m_fonts.push_back(family);
            i = static_cast<int>(m_fonts.size()) - 1;
        }
        return i;
    }
    // Colours are listed once each in order of first use; the first one becomes \cf1.
    int colorIndex(const QColor& color) {
        int i = m_colors.indexOf(color);
        if (i < 0) {
            m_colors.push_back(color);
            i = static_cast<int>(m_colors.size()) - 1;
        }
        return i + 1; // entry 0 is "automatic"
    }

    // Writes one braced run so its formatting cannot leak into the next. Family and size fall back
    // to the document's default font, and the size to 12 pt when none is known. The size is
    // doubled and rounded, so 10.5 pt gives \fs21. Weights from DemiBold up are written as bold,
    // and colours only when the format sets a brush.
    QByteArray run(const QTextCharFormat& f, const QString& text) {
        const QFont defaultFont = m_doc.defaultFont();
        const QStringList families = f.fontFamilies().toStringList();
        const QString family =
            !families.isEmpty() && !families.first().isEmpty() ? families.first() : defaultFont.family();
        const double points =
            f.fontPointSize() > 0 ? f.fontPointSize() : (defaultFont.pointSizeF() > 0 ? defaultFont.pointSizeF() : 12);
        QByteArray out =
            "{\\f" + QByteArray::number(fontIndex(family)) + "\\fs" + QByteArray::number(qRound(points * 2));
        if (f.fontWeight() >= QFont::DemiBold)
            out += "\\b";
        if (f.fontItalic())
            out += "\\i";
        if (f.fontUnderline())
            out += "\\ul";
        if (f.fontStrikeOut())
            out += "\\strike";
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            out += "\\cf" + QByteArray::number(colorIndex(f.foreground().color()));
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            out += "\\highlight" + QByteArray::number(colorIndex(f.background().color()));
        // The blank ends the last control word, so text starting with a letter or digit is not
        // read as part of it.
        out += " " + escaped(text) + "}";
        return out;
    }

    const QTextDocument& m_doc;
    QStringList m_fonts;
    QVector<QColor> m_colors;
};

} // namespace

// Wraps RtfReader; input that is not RTF leaves the document empty and yields false.
bool ReadRtf(const QByteArray& rtf, QTextDocument& document) {
    RtfReader reader(rtf, document);
    if (!reader.read()) {
        document.clear();
        return false;
    }
    return true;
}

QByteArray WriteRtf(const QTextDocument& document) {
    return RtfWriter(document).write();
}

// A file that cannot be opened also empties the document, so callers never see stale text.
bool LoadRtfFile(const QString& path, QTextDocument& document) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        document.clear();
        return false;
    }
    return ReadRtf(file.readAll(), document);
}

// QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed write
// leaves the old file in place. False means the open or the commit failed.
bool SaveRtfFile(const QString& path, const QTextDocument& document) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(WriteRtf(document));
    return file.commit();
}

} // namespace kelvane::ui
