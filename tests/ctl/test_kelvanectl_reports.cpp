// kelvanectl report and export-list: the general report and the export of the list in list order.
#include "AppPaths.h"
#include "CtlFixture.h"
#include "dbf/DbfTable.h"
#include "logs/GeneralReport.h"

#include <algorithm>
#include <filesystem>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

// Checks the general report and the list export. report writes a file with CR LF line ends and
// prints the same text with plain line feeds, either for all items in table order or for one item.
// export-list writes the first four list columns in list order, as delimited text or as a table.
// SetUp fixes the clock so the report's date line is known, and inserts items 12, 140 and 3 in
// that order, so table order and list order differ. This helper counts non-overlapping matches:
// each search resumes after the previous match, so "aa" occurs twice in "aaaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

} // namespace

class KelvanectlReportsTest : public test::KelvanectlTest {
protected:
    void SetUp() override {
        KelvanectlTest::SetUp();
        setClock(&m_clock);
        m_clockAfterCommands = &m_clock;
        insertItem(makeItem(12, "Backup"));
        insertItem(makeItem(140, "Zeta"));
        // A title containing a comma and double quotes exercises the quoting of delimited fields.
        insertItem(makeItem(3, "Report, \"daily\""));
    }
    // The first four columns of `kelvanectl list`, as the export writes them with a tab and no quotes.
    std::string listAsTabText() {
        const Result list = admin({"list"});
        EXPECT_EQ(list.status, 0) << list.err;
        std::string text;
        for (const auto& line : test::splitOn(list.out, '\n')) {
            const auto columns = test::splitOn(line, '\t');
            // A list line with fewer than four columns fails the test and is left out of the
            // expected text.
            EXPECT_GE(columns.size(), 4u) << line;
            if (columns.size() >= 4)
                text += columns[0] + "\t" + columns[1] + "\t" + columns[2] + "\t" + columns[3] + "\r\n";
        }
        return text;
    }
    FixedClock m_clock{EncodeDateTime({2026, 12, 13, 10, 5, 0, 0})};
};

TEST_F(KelvanectlReportsTest, ReportOfAllItemsOrOfOne) {
    const Result all = admin({"report"});
    ASSERT_EQ(all.status, 0) << all.err;
    std::string file = test::readText(GeneralReportPath());
    // Equal counts mean every line feed in the file is preceded by a carriage return.
    EXPECT_EQ(occurrences(file, "\r\n"), occurrences(file, "\n")) << "the file ends every line CR LF";
    // With the carriage returns removed, the file has to match standard output byte for byte.
    file.erase(std::remove(file.begin(), file.end(), '\r'), file.end());
    EXPECT_EQ(all.out, file) << "standard output with line feeds";
    EXPECT_EQ(
        all.out.rfind(std::string(60, '=') + "\nGENERAL REPORT OF SCHEDULED ITEMS\nDecember 13, 2026  10:05 am\n", 0),
        0u);
    EXPECT_EQ(occurrences(all.out, "RECORD NUMBER:"), 3u);
    // Item 12 was inserted before 140, and the report keeps that order.
    EXPECT_LT(all.out.find("RECORD NUMBER:      12\n"), all.out.find("RECORD NUMBER:      140\n")) << "table order";

    const Result one = admin({"report", "3"});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(occurrences(one.out, "RECORD NUMBER:"), 1u);
    EXPECT_NE(one.out.find("RECORD NUMBER:      3\nTITLE:              Report, \"daily\"\n"), std::string::npos);
    EXPECT_EQ(occurrences(test::readText(GeneralReportPath()), "RECORD NUMBER:"), 1u) << "the file was replaced";
}

TEST_F(KelvanectlReportsTest, ReportRefusals) {
    const Result missing = admin({"report", "99"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("there is no scheduled item with record number 99"), std::string::npos);
    EXPECT_EQ(admin({"report", "x"}).status, 2);
    EXPECT_EQ(admin({"report", "1", "2"}).status, 2);
    const Result anonymous = ctl({"report"});
    EXPECT_EQ(anonymous.status, 1);
    EXPECT_NE(anonymous.err.find("not logged in"), std::string::npos);
    // None of the refusals above leaves a report file behind.
    EXPECT_FALSE(fs::exists(GeneralReportPath()));
}

TEST_F(KelvanectlReportsTest, ExportListAsTextInListOrder) {
    const std::string file = m_dir.file("list.TXT");
    const Result tab = admin({"export-list", "--format", "txt", "--delimiter", "tab", file});
    ASSERT_EQ(tab.status, 0) << tab.err;
    EXPECT_EQ(tab.out, "Ascii File Created.  \n" + file + "\n");
    const std::string text = test::readText(file);
    EXPECT_EQ(text, listAsTabText());
    // Item 3 comes first in list order, and the tab form keeps its comma and quotes unchanged.
    EXPECT_EQ(text.rfind("3\tReport, \"daily\"\tRun Once Every Day\t", 0), 0u) << text;
    EXPECT_EQ(occurrences(text, "\r\n"), 3u);

    const Result quoted = admin({"export-list", "--format", "txt", "--delimiter", ",", "--quotes", file});
    ASSERT_EQ(quoted.status, 0) << quoted.err;
    // With a comma and --quotes, text fields are quoted and inner quotes doubled, so Report,
    // "daily" becomes "Report, ""daily""", while the record number stays bare.
    EXPECT_EQ(test::readText(file).rfind("3,\"Report, \"\"daily\"\"\",\"Run Once Every Day\",\"", 0), 0u);

    // Without --delimiter, the fields are separated by an at sign.
    const Result atSign = admin({"export-list", "--format", "txt", file});
    ASSERT_EQ(atSign.status, 0) << atSign.err;
    EXPECT_NE(test::readText(file).find("\r\n12@Backup@Run Once Every Day@"), std::string::npos)
        << "the dialog's preselected at sign, without quotes";
}

// Titles starting with = or - get a leading apostrophe in the text export, so -2+3 is written as
// '-2+3.
TEST_F(KelvanectlReportsTest, ExportListWritesATitleASpreadsheetWouldRunAsText) {
    insertItem(makeItem(7, "=HYPERLINK(\"http://example.org\")"));
    insertItem(makeItem(8, "-2+3"));
    const std::string file = m_dir.file("list.TXT");
    const Result result = admin({"export-list", "--format", "txt", "--delimiter", ",", file});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string text = test::readText(file);
    EXPECT_NE(text.find("\r\n7,'=HYPERLINK(\"http://example.org\"),Run Once Every Day,"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n8,'-2+3,Run Once Every Day,"), std::string::npos) << text;
    const Result list = admin({"list"});
    EXPECT_NE(list.out.find("\t-2+3\t"), std::string::npos) << "`list` shows the title as it is, for scripts";
}

TEST_F(KelvanectlReportsTest, ExportListAsATable) {
    const std::string file = m_dir.file("list.DBF");
    const Result result = admin({"export-list", "--format", "dbf", file});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Create succceeded for table " + file + "\nFoxPro .DBF File Created\n");
    // The table is read back row by row to check list order and that the titles are stored
    // unchanged.
    dbf::Table t(file);
    t.open();
    EXPECT_FALSE(t.encryptedOnDisk());
    std::vector<std::int64_t> numbers;
    std::vector<std::string> titles;
    for (t.goTop(); !t.eof(); t.skip()) {
        numbers.push_back(t.getInteger("REC_NO"));
        titles.push_back(t.getString("TITLE"));
    }
    t.abandon();
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{3, 12, 140}));
    EXPECT_EQ(titles, (std::vector<std::string>{"Report, \"daily\"", "Backup", "Zeta"}));

    // A path inside a folder that does not exist makes the create fail with status 1.
    const std::string nowhere = m_dir.file("missing/list.DBF");
    const Result failed = admin({"export-list", "--format", "dbf", nowhere});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("Create failed for table " + nowhere), std::string::npos);
}

TEST_F(KelvanectlReportsTest, ExportListRefusals) {
    const std::string file = m_dir.file("never.TXT");
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // Each case is a usage error: a missing or unknown format, no path or two paths, a delimiter
    // name that is not exact ("Tab " with a trailing space), an unknown option, --quotes with dbf,
    // and a blank path.
    const std::vector<Case> cases = {
        {{"export-list"}, 2},
        {{"export-list", file}, 2},
        {{"export-list", "--format", "csv", file}, 2},
        {{"export-list", "--format", "txt"}, 2},
        {{"export-list", "--format", "txt", file, file}, 2},
        {{"export-list", "--format", "txt", "--delimiter", "xx", file}, 2},
        {{"export-list", "--format", "txt", "--delimiter", "Tab ", file}, 2},
        {{"export-list", "--format", "txt", "--unknown", file}, 2},
        {{"export-list", "--format", "dbf", "--quotes", file}, 2},
        {{"export-list", "--format", "txt", "   "}, 2},
    };
    for (const auto& c : cases) {
        const Result r = admin(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.size() << " arguments: " << r.err;
    }
    const Result anonymous = ctl({"export-list", "--format", "txt", file});
    EXPECT_EQ(anonymous.status, 1);
    // Neither this refused export nor any case above created the file.
    EXPECT_FALSE(fs::exists(file));
}
