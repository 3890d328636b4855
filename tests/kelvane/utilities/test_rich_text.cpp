// Pop-up message text: RTF to and from a text document, RTF of other programs, and MorGenMsg's window.
#include "Processes.h"
#include "RunFiles.h"
#include "TestSupport.h"
#include "WindowShots.h"
#include "utilities/ui/MessageWindow.h"
#include "utilities/ui/RichText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>
#include <filesystem>

using namespace kelvane;
using namespace kelvane::ui;
namespace fs = std::filesystem;

namespace {

// Returns the character format of the character at index position in block number block. The
// cursor moves one step past that character because charFormat reports the character on its left,
// so position 0 reads the first character of the block.
QTextCharFormat formatAt(const QTextDocument& doc, int block, int position) {
    QTextCursor c(doc.findBlockByNumber(block));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, position + 1); // the format left of the cursor
    return c.charFormat();
}

// Gives the first font family, or an empty QString when none is set. A format without a family
// then fails the comparison instead of reading from an empty list.
QString family(const QTextCharFormat& f) {
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.first();
}

// Reads a fixture from the test data's rtf folder. A file that cannot be opened comes back as an
// empty QByteArray rather than throwing, so the failure shows up in the ReadRtf check that uses
// it.
QByteArray fixture(const char* name) {
    QFile file(QString::fromStdString(test::testData(std::string("rtf/") + name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestRichText : public QObject {
    Q_OBJECT
private slots:
    // Builds three blocks, writes them as RTF, reads them back and checks text, alignment and
    // character formats. The first block is a centred 16 pt bold serif title. The second is
    // left-aligned and holds four differently formatted words joined by plain spaces. The third is
    // right-aligned and holds awkward characters.
    void aRoundTripKeepsTextAndFormatting() {
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        c.setBlockFormat(centred);
        QTextCharFormat title;
        title.setFontFamilies({QStringLiteral("DejaVu Serif")});
        title.setFontPointSize(16);
        title.setFontWeight(QFont::Bold);
        // The braces are RTF group delimiters, so they only come back as text if the writer
        // escapes them.
        c.insertText(QStringLiteral("Backup {reminder}"), title);

        QTextBlockFormat left;
        left.setAlignment(Qt::AlignLeft);
        c.insertBlock(left);
        QTextCharFormat italic, underline, red, struck;
        italic.setFontItalic(true);
        underline.setFontUnderline(true);
        red.setForeground(QColor(200, 0, 0));
        red.setBackground(QColor(255, 255, 0));
        struck.setFontStrikeOut(true);
        c.insertText(QStringLiteral("Insert"), italic);
        c.insertText(QStringLiteral(" "), QTextCharFormat());
        c.insertText(QStringLiteral("label"), underline);
        c.insertText(QStringLiteral(" "), QTextCharFormat());
        c.insertText(QStringLiteral("Do not"), red);
        c.insertText(QStringLiteral(" "), QTextCharFormat());
        c.insertText(QStringLiteral("old"), struck);

        QTextBlockFormat right;
        right.setAlignment(Qt::AlignRight);
        c.insertBlock(right);
        // Covers Latin-1 letters, characters beyond Latin-1, an emoji outside the Basic
        // Multilingual Plane (a surrogate pair in QString), a backslash, a tab and U+2028. Qt
        // keeps U+2028 inside a block as a line separator, so the block count stays at three.
        const QString unicode = QStringLiteral("Grüße — 5 €, 日本 😀 a\\b\tc") + QChar(0x2028) + QStringLiteral("next");
        c.insertText(unicode, QTextCharFormat());

        const QByteArray rtf = WriteRtf(doc);
        QVERIFY(rtf.startsWith("{\\rtf1"));
        // Every byte must be below 0x80, so each non-ASCII character has to reach the RTF as an
        // escape.
        for (char ch : rtf)
            QVERIFY2(static_cast<unsigned char>(ch) < 0x80, "RTF is 7-bit text");

        QTextDocument back;
        QVERIFY(ReadRtf(rtf, back));
        QCOMPARE(back.blockCount(), 3);
        QCOMPARE(back.findBlockByNumber(0).text(), QStringLiteral("Backup {reminder}"));
        QCOMPARE(back.findBlockByNumber(1).text(), QStringLiteral("Insert label Do not old"));
        QCOMPARE(back.findBlockByNumber(2).text(), unicode);
        QCOMPARE(back.findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(back.findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

        // Block 1 reads "Insert label Do not old". Index 0 is in "Insert", 6 is the first space, 7
        // starts "label", 13 starts "Do not" and 20 starts "old".
        const QTextCharFormat t = formatAt(back, 0, 0);
        QCOMPARE(family(t), QStringLiteral("DejaVu Serif"));
        QCOMPARE(t.fontPointSize(), 16.0);
        QVERIFY(t.fontWeight() >= QFont::Bold);
        QVERIFY(formatAt(back, 1, 0).fontItalic());
        // Index 7 is the first letter of "label", so italic must stop and underline must start
        // exactly at the run boundary.
        QVERIFY(!formatAt(back, 1, 7).fontItalic());
        QVERIFY(formatAt(back, 1, 7).fontUnderline());
        QCOMPARE(formatAt(back, 1, 13).foreground().color(), QColor(200, 0, 0));
        QCOMPARE(formatAt(back, 1, 13).background().color(), QColor(255, 255, 0));
        QVERIFY(formatAt(back, 1, 20).fontStrikeOut());
        // Index 5 is the last letter of "Insert". The title's bold must not carry over into the
        // next block.
        QVERIFY(formatAt(back, 1, 5).fontWeight() < QFont::Bold);

        // Written again, the text is the same.
        QCOMPARE(WriteRtf(back), rtf);
    }

    // Reads RTF saved by LibreOffice and by WordPad. The indices used are: LibreOffice block 1,
    // index 20 is the "l" of "label" and index 31 lies in "Do not". WordPad block 1, index 12 lies
    // in "reports" and index 5 is the space after "Bring".
    void rtfOfOtherProgramsShowsItsTextAndBasicFormatting() {
        QTextDocument lo;
        QVERIFY(ReadRtf(fixture("libreoffice-reminder.rtf"), lo));
        QCOMPARE(lo.findBlockByNumber(0).text(), QStringLiteral("Backup reminder"));
        QCOMPARE(lo.findBlockByNumber(1).text(),
                 QStringLiteral("Insert the tape and label it. Do not unplug the drive."));
        QCOMPARE(lo.findBlockByNumber(2).text(), QStringLiteral("Grüße — 5 €, 日本"));
        QCOMPARE(lo.findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(lo.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        QCOMPARE(lo.findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QVERIFY(formatAt(lo, 0, 0).fontWeight() >= QFont::Bold);
        QVERIFY(formatAt(lo, 1, 0).fontItalic());
        QVERIFY(formatAt(lo, 1, 20).fontUnderline());
        QCOMPARE(formatAt(lo, 1, 31).foreground().color(), QColor(192, 0, 0));
        QCOMPARE(family(formatAt(lo, 2, 0)), QStringLiteral("DejaVu Serif"));
        QCOMPARE(formatAt(lo, 2, 0).fontPointSize(), 20.0);

        QTextDocument wp;
        QVERIFY(ReadRtf(fixture("wordpad-meeting.rtf"), wp));
        QCOMPARE(wp.findBlockByNumber(0).text(), QStringLiteral("Meeting at ten"));
        QCOMPARE(wp.findBlockByNumber(1).text(), QStringLiteral("Bring the reports"));
        // The tab stays a character in the block text rather than becoming a break.
        QCOMPARE(wp.findBlockByNumber(2).text(), QStringLiteral("Café costs €5\tend"));
        QCOMPARE(wp.findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QVERIFY(formatAt(wp, 0, 0).fontWeight() >= QFont::Bold);
        QCOMPARE(formatAt(wp, 0, 0).fontPointSize(), 14.0);
        QCOMPARE(family(formatAt(wp, 0, 0)), QStringLiteral("Calibri"));
        QCOMPARE(formatAt(wp, 1, 0).foreground().color(), QColor(255, 0, 0));
        QVERIFY(formatAt(wp, 1, 12).fontUnderline());
        QVERIFY(!formatAt(wp, 1, 5).fontUnderline());
        QCOMPARE(family(formatAt(wp, 2, 0)), QStringLiteral("Arial"));
        QCOMPARE(formatAt(wp, 2, 0).foreground().color(), QColor(0, 77, 187));
    }

    // Text without an RTF header is refused, and the target document is still cleared: the "old"
    // text is gone afterwards.
    void textThatIsNotRtfIsRefusedAndBrokenRtfDoesNoHarm() {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("old"));
        QVERIFY(!ReadRtf("plain words", doc));
        QVERIFY(doc.isEmpty());
        const QByteArray broken[] = {"{\\rtf1 {\\b unclosed",
                                     "{\\rtf1 \\'",
                                     "{\\rtf1 \\u",
                                     "{\\rtf1 }}}}} after",
                                     "{\\rtf1 {\\fonttbl{\\f0 Arial",
                                     "{\\rtf1 \\uc9\\u8364 x}",
                                     "{\\rtf1 \\fs-5 x}"};
        for (const QByteArray& data : broken)
            QVERIFY(ReadRtf(data, doc));
        // An unclosed bold group still gives up its text.
        QVERIFY(ReadRtf("{\\rtf1 {\\b unclosed", doc));
        QCOMPARE(doc.toPlainText(), QStringLiteral("unclosed"));
    }

    // Puts a message file for item 5 under UserMsgFiles in a temporary folder. Item 6 has no file,
    // so its window must report that the message could not be read.
    void morGenMsgShowsTheItemsMessage() {
        test::TempDir dir;
        fs::create_directories(dir.file("UserMsgFiles"));
        fs::copy_file(test::testData("rtf/wordpad-meeting.rtf"), runfiles::messageFile(dir.path(), 5));
        MessageWindow window(QString::fromStdString(dir.path()), 5);
        QVERIFY(window.loaded());
        test::saveScreenshot(window, "morgenmsg-window");
        // The paragraphs of the message come back joined by newlines.
        QVERIFY(window.messageText().startsWith(QStringLiteral("Meeting at ten\nBring the reports")));
        MessageWindow missing(QString::fromStdString(dir.path()), 6);
        QVERIFY(!missing.loaded());
        QVERIFY(missing.messageText().contains(QStringLiteral("could not be read")));

        // Without a display the program hands the message to its output and ends.
        const std::string out = dir.file("out.txt");
        // The offscreen platform keeps the program from reaching a display. Its output goes to
        // out.txt.
        test::Child program = test::spawn({test::binDir() + "/MorGenMsg", "5"}, {"QT_QPA_PLATFORM=offscreen"}, out);
        QCOMPARE(program.wait(20000), 1); // started outside the application folder: no message found
        // The child takes the test's current folder as its own. The folder is switched only around
        // the spawn and restored at once, because current_path is shared by the whole test
        // process.
        const fs::path before = fs::current_path();
        fs::current_path(dir.path());
        test::Child inFolder = test::spawn({test::binDir() + "/MorGenMsg", "5"}, {"QT_QPA_PLATFORM=offscreen"}, out);
        fs::current_path(before);
        QCOMPARE(inFolder.wait(20000), 0);
        QVERIFY(test::readText(out).find("Meeting at ten") != std::string::npos);
    }
};

QTEST_MAIN(TestRichText)
#include "test_rich_text.moc"
