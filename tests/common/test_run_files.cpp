// The run files, byte for byte.
#include "DateTime.h"
#include "RunFiles.h"
#include "Words.h"

#include <gtest/gtest.h>

using namespace kelvane;

TEST(RunFiles, ListLines) {
    EXPECT_EQ(printListLine("/home/me/report.txt", "FILE", 2), "/home/me/report.txt!!^$FILE!!^$2!!^$\r\n");
    EXPECT_EQ(monitorListLine("/data/a.txt", EncodeDateTime({2000, 5, 10, 9, 5, 4, 0}),
                              EncodeDateTime({1999, 12, 31, 23, 59, 58, 0}), 12345),
              "/data/a.txt!!^$FILE!!^$2000-5-10:9-5-4-0!!^$1999-12-31:23-59-58-0!!^$12345!!^$\r\n");
    const std::string record =
        closeListRecord({"Editor = notes", "No", "Partial", "", "Yes", "Exact", "", "Yes", "Exact", 0});
    EXPECT_EQ(record,
              "MOR_START_OF_RECORD\r\nMOR_TITLE=Editor = notes\r\nMOR_CASE_TITLE=No\r\nMOR_STR_TITLE=Partial\r\n"
              "MOR_TASK_NAME=\r\nMOR_CASE_TASK=Yes\r\nMOR_STR_TASK=Exact\r\nMOR_APP_FILE=\r\nMOQ_CASE_APP=Yes\r\n"
              "MOR_STR_APP=Exact\r\nMOR_FORCE_LEVEL=0\r\nMOR_END_OF_RECORD\r\n");
    EXPECT_EQ(simpleRunListLine("12_SRID-x", "/a/12_runlog.txt", "/bin/echo", " ", "/tmp", ""),
              "12_SRID-x\x03/a/12_runlog.txt\x03/bin/echo\x03NO TITLE SPECIFIED\x03/tmp\x03NO PARMS SPECIFIED\x03\r\n");
    EXPECT_EQ(changeReportEntry("/f", "a", "b", "c", "d", "1", "2"),
              "File Name Found To Change: /f\rBefore Modify Datetime: a\rAfter Modify Datetime:  b\rBefore Create "
              "Datetime: c\rAfter Create  Datetime: d\rBefore File Size:       1\rAfter File Size:        2\r" +
                  std::string(47, '=') + "\r\n");
}

TEST(RunFiles, ValueFormsAndStamps) {
    const TDateTime t = EncodeDateTime({2000, 6, 16, 10, 10, 48, 0});
    EXPECT_EQ(launchStamp(t), "2000-06-16_10-10-48");
    EXPECT_EQ(minuteStamp(EncodeDateTime({2000, 6, 19, 9, 5, 30, 0})), "2000-06-19-09:05:am");
    EXPECT_EQ(minuteStamp(EncodeDateTime({2000, 6, 19, 21, 5, 0, 0})), "2000-06-19-09:05:pm");
    EXPECT_EQ(logStamp(t), "Jun 16, 2000 10:10:48 am");
    EXPECT_EQ(profileNumber(36703.75), "36703.75");
    EXPECT_EQ(profileNumber(0), "0");
    const char* options[] = {"0", "1", "2", "3", "4", "5", "6", ""};
    const char* codes[] = {"1", "4", "2", "7", "3", "0", "", ""};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(showCodeFor(options[i]), codes[i]) << options[i];
    EXPECT_TRUE(profileBooleanValue("1"));
    EXPECT_TRUE(profileBooleanValue("-3"));
    EXPECT_FALSE(profileBooleanValue("0"));
    EXPECT_FALSE(profileBooleanValue(""));
    EXPECT_EQ(runfiles::controllerParameters("/opt/my apps/kv", 12), "12 \"/opt/my apps/kv\"");
    // Whatever a folder name holds, the start's word splitting gives it back as one argument.
    for (const std::string folder :
         {"/opt/my apps/kv", "/a\"b", "/a\\\"b c", "/x'y", "/$HOME", "/`id`", "/tab\there", "/line\nbreak", "/end\\"})
        EXPECT_EQ(splitWords(runfiles::controllerParameters(folder, 7)), (std::vector<std::string>{"7", folder}))
            << folder;
    EXPECT_EQ(runfiles::restartMarker("/a", 7), "/a/InfiniteRestarts/7_ContinueRestarts.cont");
}

TEST(RunFiles, ExecutionLogLines) {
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
    EXPECT_EQ(executionLogField(line, 1), "f1");
    EXPECT_EQ(executionLogField(line, 7), "");
    EXPECT_EQ(executionLogField(line, 8), "f8");
    EXPECT_EQ(executionLogField(line, 29), "62");
    EXPECT_EQ(executionLogField(executionLogStartPart(start), 25), "") << "a launch not ended yet";
}

TEST(RunFiles, LaunchEndedMessages) {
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
    for (const std::string& line : refused) {
        SCOPED_TRACE("line \"" + line + "\"");
        int recNo = -1;
        std::string name = "unchanged";
        EXPECT_FALSE(parseLaunchEndedMessage(line, recNo, name));
        EXPECT_EQ(recNo, -1);
        EXPECT_EQ(name, "unchanged");
    }
}
