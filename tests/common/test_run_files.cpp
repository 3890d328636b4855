// The run files, byte for byte.
#include "DateTime.h"
#include "FileInfo.h"
#include "RunFiles.h"
#include "Words.h"

#include <gtest/gtest.h>
#include <optional>

using namespace kelvane;

// In the old form, each field of a print or monitor line ends in "!!^$" and each line ends in
// CRLF. Date-times are written as year-month-day:hour-minute-second-fraction without zero padding.
TEST(RunFiles, ListLines) {
    EXPECT_EQ(printListLine("/home/me/report.txt", "FILE", 2), "/home/me/report.txt!!^$FILE!!^$2!!^$\r\n");
    EXPECT_EQ(monitorListLine("/data/a.txt", EncodeDateTime({2000, 5, 10, 9, 5, 4, 0}),
                              EncodeDateTime({1999, 12, 31, 23, 59, 58, 0}), 12345),
              "/data/a.txt!!^$FILE!!^$2000-5-10:9-5-4-0!!^$1999-12-31:23-59-58-0!!^$12345!!^$\r\n");
    // A close record holds one KEY=value line per field between the start and end marker lines. A
    // title containing " = " is written unchanged.
    const std::string record =
        closeListRecord({"Editor = notes", "No", "Partial", "", "Yes", "Exact", "", "Yes", "Exact", 0});
    EXPECT_EQ(record,
              "MOR_START_OF_RECORD\r\nMOR_TITLE=Editor = notes\r\nMOR_CASE_TITLE=No\r\nMOR_STR_TITLE=Partial\r\n"
              "MOR_TASK_NAME=\r\nMOR_CASE_TASK=Yes\r\nMOR_STR_TASK=Exact\r\nMOR_APP_FILE=\r\nMOQ_CASE_APP=Yes\r\n"
              "MOR_STR_APP=Exact\r\nMOR_FORCE_LEVEL=0\r\nMOR_END_OF_RECORD\r\n");
    // Simple run lines end each field with the byte \x03. A title of only blanks is written as "NO
    // TITLE SPECIFIED", and empty parameters as "NO PARMS SPECIFIED".
    EXPECT_EQ(simpleRunListLine("12_SRID-x", "/a/12_runlog.txt", "/bin/echo", " ", "/tmp", ""),
              "12_SRID-x\x03/a/12_runlog.txt\x03/bin/echo\x03NO TITLE SPECIFIED\x03/tmp\x03NO PARMS SPECIFIED\x03\r\n");
    // A change report entry ends each line with a bare CR and closes with 47 '=' characters and
    // CRLF. The labels are padded so their values line up.
    EXPECT_EQ(changeReportEntry("/f", "a", "b", "c", "d", "1", "2"),
              "File Name Found To Change: /f\rBefore Modify Datetime: a\rAfter Modify Datetime:  b\rBefore Create "
              "Datetime: c\rAfter Create  Datetime: d\rBefore File Size:       1\rAfter File Size:        2\r" +
                  std::string(47, '=') + "\r\n");
}

namespace {

// Names a Linux file, a window title or a parameter may hold, each of which an old list split, shifted or
// misread.
const std::vector<std::string>& trickyTexts() {
    // Each text holds something that could end or split a field or line in one of the list forms.
    // Among them are the old separator, percent signs, tabs, CR and LF, control bytes and bytes
    // that are not UTF-8. Others are the empty string and texts equal to the header, a record
    // marker or a placeholder. The NUL text is built with an explicit length of 13 so the embedded
    // NUL and what follows it are kept.
    static const std::vector<std::string> texts = {
        "/srv/a$b.txt",
        "/srv/!important^.txt",
        "/srv/!!^$",
        "/srv/with blanks  .txt",
        " leading and trailing ",
        "/srv/100%.txt",
        "/srv/%41%.txt",
        "/srv/%",
        "/srv/a=b=c",
        "/srv/tab\there",
        "/srv/line\nbreak\r",
        std::string("/srv/nul\0byte", 13),
        "/srv/\x01\x03\x1f\x7f",
        "/srv/\xff\xfe not UTF-8",
        "/srv/Übung.txt",
        "",
        "KELVANE RUN LIST 2",
        "MOR_END_OF_RECORD",
        "MOR_TITLE=x MOR_FORCE_LEVEL=0",
        "NO PARMS SPECIFIED",
        "\\ \" ' ` * ? [ ] { } ~ # & ; | < >",
    };
    return texts;
}

// Puts the header line before the records, as the readers of the new form expect.
std::string listOf(const std::string& records) {
    return runListText(records);
}

} // namespace

TEST(RunFiles, FieldsAreEscapedSoThatNothingInThemEndsAField) {
    // Printable characters, even $, ! and ^, stay as they are. '%' and control bytes become '%'
    // followed by two upper-case hex digits, e.g. tab gives %09 and DEL gives %7F.
    EXPECT_EQ(runListField("/srv/a$b!^.txt"), "/srv/a$b!^.txt") << "printable text stays readable";
    EXPECT_EQ(runListField("100% a\tb\r\n\x7f"), "100%25 a%09b%0D%0A%7F");
    // Fields are joined with tabs and a record ends in CRLF. runListText writes the header only
    // when there is at least one record.
    EXPECT_EQ(runListRecord({"a", "", "c"}), "a\t\tc\r\n") << "an empty field keeps its place";
    EXPECT_EQ(runListText(""), "") << "no records, no list";
    EXPECT_EQ(runListText("a\r\n"), "KELVANE RUN LIST 2\r\na\r\n");
    // Every tricky text must encode to a field with no control byte and decode back exactly.
    for (const std::string& text : trickyTexts()) {
        SCOPED_TRACE(runListField(text));
        const std::string field = runListField(text);
        EXPECT_FALSE(containsControlCharacter(field));
        EXPECT_EQ(runListFieldValue(field), std::optional<std::string>(text));
    }
    // Decoding accepts hex digits in either case, so both "%4a" and "%4A" give "J".
    EXPECT_EQ(runListFieldValue("%4a%4A"), std::optional<std::string>("JJ")) << "either case of hex digits";
    // Decoding returns std::nullopt for a lone or cut-short escape, a digit that is not hex, or a
    // raw tab, CR or control byte.
    for (const std::string broken : {"%", "a%4", "%G0", "%4g", "a\tb", "a\rb", "\x01"})
        EXPECT_EQ(runListFieldValue(broken), std::nullopt) << runListField(broken);
}

// Every tricky text goes through all four list kinds: each record is written in the new form, the
// list read back, and every field compared.
TEST(RunFiles, EveryListCarriesAnyTextWholeThroughItsWriterAndReader) {
    const auto& texts = trickyTexts();
    std::string print, monitor, close, simple;
    for (const std::string& text : texts) {
        print += printListRecord(text, "FILE", 2);
        monitor += monitorListRecord(text, EncodeDateTime({2000, 5, 10, 9, 5, 4, 0}), 0, 12345);
        close += closeListEntry({text, "No", "Partial", text, "Yes", "Exact", text, "Yes", "Exact", 0});
        simple += simpleRunListRecord("7_SRID-x", "/a/7_runlog.txt", text, text, text, text);
    }
    const auto printed = readPrintList(listOf(print));
    const auto monitored = readMonitorList(listOf(monitor));
    const auto closed = readCloseList(listOf(close));
    const auto listed = readSimpleRunList(listOf(simple));
    for (const auto* problem : {&printed.problem, &monitored.problem, &closed.problem, &listed.problem})
        EXPECT_EQ(*problem, "");
    ASSERT_EQ(printed.entries.size(), texts.size());
    ASSERT_EQ(monitored.entries.size(), texts.size());
    ASSERT_EQ(closed.entries.size(), texts.size());
    ASSERT_EQ(listed.entries.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(runListField(texts[i]));
        EXPECT_EQ(printed.entries[i].path, texts[i]);
        EXPECT_EQ(printed.entries[i].kind, "FILE");
        EXPECT_EQ(printed.entries[i].copies, "2");
        EXPECT_EQ(monitored.entries[i].path, texts[i]);
        EXPECT_EQ(monitored.entries[i].modified, "2000-5-10:9-5-4-0");
        EXPECT_EQ(monitored.entries[i].size, "12345");
        EXPECT_EQ(closed.entries[i].title, texts[i]);
        EXPECT_EQ(closed.entries[i].task, texts[i]);
        EXPECT_EQ(closed.entries[i].file, texts[i]);
        EXPECT_EQ(closed.entries[i].matchTitle, "Partial");
        EXPECT_EQ(closed.entries[i].forceLevel, 0);
        EXPECT_EQ(listed.entries[i].program, texts[i]);
        EXPECT_EQ(listed.entries[i].workingDirectory, texts[i]);
        EXPECT_EQ(listed.entries[i].parameters, texts[i]);
        // A title that is empty or holds only spaces reads back as the placeholder, not as itself.
        EXPECT_EQ(listed.entries[i].title,
                  texts[i].find_first_not_of(' ') == std::string::npos ? "NO TITLE SPECIFIED" : texts[i]);
    }
}

TEST(RunFiles, ADamagedListGivesItsProblemAndNothingToActOn) {
    const std::string good = printListRecord("/srv/a.txt", "FILE", 1);
    struct Case {
        const char* name;
        std::string text;
        const char* problem;
    };
    const Case cases[] = {
        {"a broken escape", "KELVANE RUN LIST 2\r\n" + good + "/srv/%zz\tFILE\t1\r\n",
         "its line 3 is not a record of a run list"},
        {"a raw control character", "KELVANE RUN LIST 2\r\n/srv/\x01\tFILE\t1\r\n" + good,
         "its line 2 is not a record of a run list"},
        {"too few fields", "KELVANE RUN LIST 2\r\n" + good + "/srv/b.txt\tFILE\r\n",
         "its line 3 has 2 fields instead of 3"},
        {"a newer form", "KELVANE RUN LIST 3\r\n" + good,
         "it is of the form 3, which this version of Kelvane does not know"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = readPrintList(c.text);
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_TRUE(read.entries.empty());
    }
    const auto close = readCloseList("KELVANE RUN LIST 2\r\nonly\ta\tfew\r\n");
    // A close record needs 10 fields, and the problem gives the count actually found, here 3.
    EXPECT_EQ(close.problem, "its line 2 has 3 fields instead of 10");
    const auto fine = readPrintList("KELVANE RUN LIST 2\n" + good + "\r\n" + good);
    EXPECT_EQ(fine.problem, "");
    EXPECT_EQ(fine.entries.size(), 2u) << "LF line ends, blank lines and a last line without its end read too";
}

// A kelvane that runs through an upgrade goes on writing the old form; the new controller and library read it
// as the old ones did, and better where the old form lost a field.
TEST(RunFiles, ListsOfTheOldFormAreStillRead) {
    // Old-form print lines are read without any header, and the blank line between them is
    // skipped.
    const auto print = readPrintList(printListLine("/srv/report.txt", "FILE", 2) + printListLine("/srv/f", "DIR", 1) +
                                     "\r\n" + "/srv/odd!!^$FILE!!^$two!!^$\r\n");
    ASSERT_EQ(print.problem, "");
    ASSERT_EQ(print.entries.size(), 3u);
    EXPECT_EQ(print.entries[0].path, "/srv/report.txt");
    EXPECT_EQ(print.entries[0].copies, "2");
    EXPECT_EQ(print.entries[1].kind, "DIR");
    EXPECT_EQ(print.entries[2].copies, "two") << "the caller decides what a copies value that is no number does";

    // A created time of 0 reads back as DateTimeStampText(0), and a DIR line is returned like any
    // other entry.
    const auto monitor =
        readMonitorList(monitorListLine("/srv/a.txt", EncodeDateTime({2000, 5, 10, 9, 5, 4, 0}), 0, 7) +
                        "/srv!!^$DIR!!^$FILE!!^$1/1/2000 1:00 am!!^$1/1/2000 1:00 am!!^$0!!^$\r\n");
    ASSERT_EQ(monitor.entries.size(), 2u);
    EXPECT_EQ(monitor.entries[0].path, "/srv/a.txt");
    EXPECT_EQ(monitor.entries[0].modified, "2000-5-10:9-5-4-0");
    EXPECT_EQ(monitor.entries[0].created, DateTimeStampText(0));
    EXPECT_EQ(monitor.entries[0].size, "7");
    EXPECT_EQ(monitor.entries[1].kind, "DIR") << "a folder line, which readers skip";

    CloseRecord second{"Editor = notes", "No", "Partial", "", "Yes", "Exact", "", "Yes", "Exact", 0};
    const auto close =
        readCloseList(closeListRecord({"Calculator", "Yes", "Exact", "Calc", "No", "Partial", "", "Yes", "Exact", 1}) +
                      closeListRecord(second) + "MOR_START_OF_RECORD\r\nMOR_FORCE_LEVEL=7\r\nMOR_END_OF_RECORD\r\n");
    ASSERT_EQ(close.entries.size(), 3u);
    EXPECT_EQ(close.entries[0].task, "Calc");
    EXPECT_EQ(close.entries[0].forceLevel, 1);
    EXPECT_EQ(close.entries[1].title, "Editor = notes") << "everything after the first \"=\"";
    EXPECT_EQ(close.entries[1].forceLevel, 0);
    EXPECT_EQ(close.entries[2].title, "Editor = notes") << "a record without a line keeps the value before";
    EXPECT_EQ(close.entries[2].forceLevel, -1);

    // In the old simple form, a blank title reads as "NO TITLE SPECIFIED" and empty parameters
    // read back as "". An empty working directory must not pull the parameters into its place.
    const auto simple =
        readSimpleRunList(simpleRunListLine("7_SRID-x", "/a/7_runlog.txt", "/bin/echo", "Say", "/tmp", "hello  world") +
                          simpleRunListLine("7_SRID-x", "/a/7_runlog.txt", "/srv/tools/job", " ", "", "") +
                          simpleRunListLine("7_SRID-x", "/a/7_runlog.txt", "/srv/tools/job", "T", "", "-v now"));
    ASSERT_EQ(simple.entries.size(), 3u);
    EXPECT_EQ(simple.entries[0].program, "/bin/echo");
    EXPECT_EQ(simple.entries[0].title, "Say");
    EXPECT_EQ(simple.entries[0].workingDirectory, "/tmp");
    EXPECT_EQ(simple.entries[0].parameters, "hello  world");
    for (std::size_t i : {1, 2}) {
        EXPECT_EQ(simple.entries[i].program, "/srv/tools/job");
        EXPECT_EQ(simple.entries[i].workingDirectory, "") << "the field that vanished, not the parameters";
    }
    EXPECT_EQ(simple.entries[1].title, "NO TITLE SPECIFIED");
    EXPECT_EQ(simple.entries[1].parameters, "");
    EXPECT_EQ(simple.entries[2].parameters, "-v now");

    // A first line that only begins like the header is a line of the old form.
    const auto lookalike = readPrintList("KELVANE RUN LIST two!!^$FILE!!^$1!!^$\r\n");
    ASSERT_EQ(lookalike.entries.size(), 1u);
    // The lookalike line is read as the old form, so its whole first field becomes the path.
    EXPECT_EQ(lookalike.entries[0].path, "KELVANE RUN LIST two");
}

TEST(RunFiles, ValueFormsAndStamps) {
    const TDateTime t = EncodeDateTime({2000, 6, 16, 10, 10, 48, 0});
    // launchStamp pads every part to two digits and joins the date and time with '_'.
    EXPECT_EQ(launchStamp(t), "2000-06-16_10-10-48");
    // minuteStamp drops the seconds and uses a 12-hour clock with am or pm, so 21:05 shows as
    // 09:05:pm.
    EXPECT_EQ(minuteStamp(EncodeDateTime({2000, 6, 19, 9, 5, 30, 0})), "2000-06-19-09:05:am");
    EXPECT_EQ(minuteStamp(EncodeDateTime({2000, 6, 19, 21, 5, 0, 0})), "2000-06-19-09:05:pm");
    // logStamp names the month and keeps the seconds.
    EXPECT_EQ(logStamp(t), "Jun 16, 2000 10:10:48 am");
    // profileNumber writes a double without trailing zeros, and zero as "0".
    EXPECT_EQ(profileNumber(36703.75), "36703.75");
    EXPECT_EQ(profileNumber(0), "0");
    // Each option text maps to the code at the same index; "6" and the empty option give "".
    const char* options[] = {"0", "1", "2", "3", "4", "5", "6", ""};
    const char* codes[] = {"1", "4", "2", "7", "3", "0", "", ""};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(showCodeFor(options[i]), codes[i]) << options[i];
    // Any nonzero integer text counts as true, negative ones included; "0" and the empty string
    // count as false.
    EXPECT_TRUE(profileBooleanValue("1"));
    EXPECT_TRUE(profileBooleanValue("-3"));
    EXPECT_FALSE(profileBooleanValue("0"));
    EXPECT_FALSE(profileBooleanValue(""));
    // controllerParameters puts the number first and the folder after it in double quotes.
    EXPECT_EQ(runfiles::controllerParameters("/opt/my apps/kv", 12), "12 \"/opt/my apps/kv\"");
    // Whatever a folder name holds, the start's word splitting gives it back as one argument.
    for (const std::string folder :
         {"/opt/my apps/kv", "/a\"b", "/a\\\"b c", "/x'y", "/$HOME", "/`id`", "/tab\there", "/line\nbreak", "/end\\"})
        EXPECT_EQ(splitWords(runfiles::controllerParameters(folder, 7)), (std::vector<std::string>{"7", folder}))
            << folder;
    // The marker path is the folder, then InfiniteRestarts, then the record number joined to
    // "_ContinueRestarts.cont".
    EXPECT_EQ(runfiles::restartMarker("/a", 7), "/a/InfiniteRestarts/7_ContinueRestarts.cont");
}

TEST(RunFiles, ExecutionLogLines) {
    // A start part of 24 fields and an end part of 5 give 29 fields. Each field is preceded by
    // \x01, and the line ends with \x01 and CRLF.
    std::array<std::string, 24> start;
    for (int i = 0; i < 24; ++i)
        start[i] = "f" + std::to_string(i + 1);
    start[6] = ""; // empty parameters keep their place
    const std::string line = executionLogStartPart(start) + executionLogEndPart({"end", "FALSE", "TRUE", "1", "62"});
    EXPECT_EQ(line.substr(0, 9), "\x01"
                                 "f1\x01"
                                 "f2\x01"
                                 "f3");
    EXPECT_EQ(line.substr(line.size() - 3), "\x01\r\n");
    // executionLogField counts from 1, and the emptied seventh field still holds its place, so
    // field 8 is "f8".
    EXPECT_EQ(executionLogField(line, 1), "f1");
    EXPECT_EQ(executionLogField(line, 7), "");
    EXPECT_EQ(executionLogField(line, 8), "f8");
    EXPECT_EQ(executionLogField(line, 29), "62");
    // A line with only the start part gives an empty field 25.
    EXPECT_EQ(executionLogField(executionLogStartPart(start), 25), "") << "a launch not ended yet";
}

TEST(RunFiles, LaunchEndedMessages) {
    // A message is "launch-ended", one space, a positive record number, one space and the name.
    // The largest 32-bit value still parses.
    for (const auto& [recNo, name] : {std::pair<int, std::string>{7, "7_SRID-2026-12-13_09-00-00_1"},
                                      {7, "7_SRID-2026-12-13_09-00-00_0-2"},
                                      {2147483647, "JOB_12"}}) {
        SCOPED_TRACE(name);
        const std::string line = launchEndedMessage(recNo, name);
        EXPECT_EQ(line, "launch-ended " + std::to_string(recNo) + " " + name);
        int readNo = 0;
        std::string readName;
        ASSERT_TRUE(parseLaunchEndedMessage(line, readNo, readName));
        EXPECT_EQ(readNo, recNo);
        EXPECT_EQ(readName, name);
    }

    // Refused lines leave both parts as they were.
    const std::string refused[] = {
        "",
        "launch-ended",
        "launch-ended 7",
        "launch-ended 7 ",
        "launched 7 x_1",
        "LAUNCH-ENDED 7 x_1",
        " launch-ended 7 x_1",
        "launch-ended  7 x_1",
        "launch-ended 0 x_1",
        "launch-ended -7 x_1",
        "launch-ended 7a x_1",
        "launch-ended x x_1",
        "launch-ended 99999999999 x_1",
        "launch-ended 7 x_1 ",
        "launch-ended 7 x_1\r",
        "launch-ended 7 SRID-1",
        "launch-ended 7 _1",
        "launch-ended 7 x_",
        "launch-ended 7 ../x_1",
        "launch-ended 7 .._1",
        "launch-ended 7 a/b_1",
        "launch-ended 7 x_1/..",
        "launch-ended 7 x_1.status",
        "launch-ended 7 a b_1",
        "launch-ended 7 x$y_1",
        "launch-ended 7 x.y_1",
    };
    // These lines must all be refused: a wrong keyword or case, extra or missing spaces, or a
    // trailing CR. So must a record number of 0, a negative one, one with letters or one too large
    // for an int. So must a name lacking an underscore with text before and after it, or holding
    // '/', '.', a blank or '$'.
    for (const std::string& line : refused) {
        SCOPED_TRACE("line \"" + line + "\"");
        int recNo = -1;
        // The sentinel values show that a refused line leaves both outputs untouched.
        std::string name = "unchanged";
        EXPECT_FALSE(parseLaunchEndedMessage(line, recNo, name));
        EXPECT_EQ(recNo, -1);
        EXPECT_EQ(name, "unchanged");
    }
}

TEST(RunFiles, LogLinesStayOneLineWhateverControlCharactersTheyCarry) {
    struct Case {
        std::string given, expected;
    };
    // Each control byte, DEL among them, becomes one blank. The two-byte sequences in the second
    // and third cases also become a single blank each, not one per byte. The last case's
    // multi-byte text passes unchanged.
    for (const Case& c : {Case{"a\nb\rc\td", "a b c d"}, Case{"next\xc2\x85line", "next line"},
                          Case{"csi\xc2\x9b[2J", "csi [2J"}, Case{"del\x7f", "del "},
                          Case{"caf\xc3\xa9 \xc2\xa0ok", "caf\xc3\xa9 \xc2\xa0ok"}}) {
        EXPECT_EQ(blankControlCharacters(c.given), c.expected) << c.given;
        EXPECT_FALSE(containsControlCharacter(blankControlCharacters(c.given)));
    }
}
