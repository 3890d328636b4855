// MOR002 file, string and log exports, through their C interface.
#include "MOR002.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <string>

using kelvane::test::readText;
using kelvane::test::TempDir;
using kelvane::test::writeText;

// "one\ntwo" is 7 characters. Its LF is written as CR LF, which gives the 8 counted.
TEST(MOR002Files, WritersUseCrLfLineEndsAndCountCharacters) {
    TempDir dir;
    const std::string f = dir.file("a.txt");
    EXPECT_EQ(MORStringToNewFile(f.c_str(), "one\ntwo"), 8) << "counted as written, with the CR";
    EXPECT_EQ(MORStringAppendToFile(f.c_str(), "\nthree"), 6);
    EXPECT_EQ(MORStringAppendToFileAddLF(f.c_str(), "!"), 0);
    EXPECT_EQ(readText(f), "one\r\ntwo\r\nthree!\r\n");
    // A CR LF already in the text is not doubled, and no line end follows the final "b".
    EXPECT_EQ(MORStringAppendToFile(f.c_str(), "a\r\nb"), 4) << "a line end already in CR LF stays one line end";
    EXPECT_EQ(readText(f), "one\r\ntwo\r\nthree!\r\na\r\nb");

    int lfs = -1, length = -1;
    // The input "l1\nl2\nl3" is 8 characters with two LFs. Adding a CR to each gives the 10
    // written.
    EXPECT_EQ(MORStringToNewFileLFCount(f.c_str(), "l1\nl2\nl3", &lfs, &length), 10);
    EXPECT_EQ(lfs, 2);
    EXPECT_EQ(length, 8);
    // An existing file is cut to nothing.
    EXPECT_EQ(MORCreateFile(f.c_str()), 0);
    EXPECT_EQ(readText(f), "");
    // Appending into a folder that does not exist writes nothing and returns 0.
    EXPECT_EQ(MORStringAppendToFile(dir.file("no/such/folder.txt").c_str(), "x"), 0);
}

TEST(MOR002Files, ReadersTurnLineEndsAsTheyPromise) {
    TempDir dir;
    const std::string f = dir.file("d.txt");
    writeText(f, "line one\r\nline two\nlast");
    char buf[64];
    // The buffer is filled with '#' so the checks can see exactly where the reader stopped
    // writing.
    std::memset(buf, '#', sizeof(buf));
    // "line one\r\n" reads as 9 characters with LF only. The limit of 10 then takes one more "l",
    // and byte 10 is still '#'.
    EXPECT_EQ(MORFileToString(f.c_str(), buf, 10), 10);
    EXPECT_EQ(std::string(buf, 11), "line one\nl#") << "CR LF read back as LF, no terminating zero";
    // The other reader turns the bare LF into CR LF as well and returns 0.
    EXPECT_EQ(MORFileToStringWithCRLF(f.c_str(), buf, sizeof(buf)), 0);
    EXPECT_STREQ(buf, "line one\r\nline two\r\nlast");
    char small[6];
    // With 6 bytes, five characters fit and the last byte holds the terminating zero.
    MORFileToStringWithCRLF(f.c_str(), small, sizeof(small));
    EXPECT_STREQ(small, "line ") << "cut to the buffer, always terminated";
}

TEST(MOR002Files, TokensAndFields) {
    char token[512] = "unchanged";
    int length = -1;
    // The delimiter is the four characters "!!^$", and a delimiter also ends the line. Tokens are
    // numbered from 1.
    const char* line = "/home/me/report.txt!!^$FILE!!^$2!!^$";
    for (auto [n, expected] : {std::pair{1, "/home/me/report.txt"}, std::pair{2, "FILE"}, std::pair{3, "2"}}) {
        MORStrPullToken(line, "!!^$", token, n, &length);
        EXPECT_STREQ(token, expected);
        EXPECT_EQ(length, static_cast<int>(std::strlen(expected)));
    }
    // The outputs are reset first so that a fourth-token request that changes nothing can be told
    // apart.
    std::strcpy(token, "unchanged");
    length = -1;
    MORStrPullToken(line, "!!^$", token, 4, &length);
    EXPECT_STREQ(token, "unchanged") << "fewer tokens leave the outputs alone";
    EXPECT_EQ(length, -1);

    char field[32] = "unchanged";
    // The literal is split so that \x01 does not absorb the "f" that follows, since f is a hex
    // digit.
    const char log[] = "\x01" "first\x01\x01third";
    // Field n is the text after the nth \x01. Field 1 is "first", field 2 lies between the two
    // adjacent delimiters, and field 3 is "third".
    MORSubStrUsingDelimiter(log, field, 1, 1, sizeof(field));
    EXPECT_STREQ(field, "first") << "a text that starts with the delimiter gives the field after it";
    MORSubStrUsingDelimiter(log, field, 1, 2, sizeof(field));
    EXPECT_STREQ(field, "") << "two adjacent delimiters give an empty field";
    MORSubStrUsingDelimiter(log, field, 1, 3, sizeof(field));
    EXPECT_STREQ(field, "third");
    MORSubStrUsingDelimiter(log, field, 1, 4, sizeof(field));
    // No fourth delimiter exists, so field keeps "third" from the previous call.
    EXPECT_STREQ(field, "third") << "fewer delimiters leave the field alone";
}

TEST(MOR002Files, TrimKeepsTheNewestLines) {
    TempDir dir;
    const std::string f = dir.file("log.txt");
    auto lines = [](int from, int to) {
        std::string s;
        for (int i = from; i <= to; ++i)
            s += "line " + std::to_string(i) + "\r\n";
        return s;
    };
    writeText(f, lines(1, 102));
    MORTrimLogLinesToMinimum(f.c_str(), 100);
    EXPECT_EQ(readText(f), lines(3, 102));
    writeText(f, lines(1, 101));
    MORTrimLogLinesToMinimum(f.c_str(), 100);
    EXPECT_EQ(readText(f), lines(1, 101)) << "one line over the maximum is allowed";
    writeText(f, lines(1, 2));
    MORTrimLogLinesToMinimum(f.c_str(), 0);
    EXPECT_EQ(readText(f), "") << "a maximum of 0 empties a log of two lines";
    // Trimming a file that does not exist does not create it.
    MORTrimLogLinesToMinimum(dir.file("missing.txt").c_str(), 3);
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.txt")));
}

TEST(MOR002Files, SameAsLastRunRemembersTheLastValue) {
    TempDir dir;
    const std::string marker = dir.file("12_LastRunDatetime.txt");
    // The first call finds no marker, returns 0 and stores the value followed by CR LF.
    EXPECT_EQ(MORIsSameAsLastRun(marker.c_str(), "2000-06-19-09:05:am"), 0);
    EXPECT_EQ(readText(marker), "2000-06-19-09:05:am\r\n");
    EXPECT_EQ(MORIsSameAsLastRun(marker.c_str(), "2000-06-19-09:05:am"), 1);
    // A new value returns 0 and replaces the stored one, so repeating it returns 1.
    EXPECT_EQ(MORIsSameAsLastRun(marker.c_str(), "2000-06-19-09:06:am"), 0);
    EXPECT_EQ(MORIsSameAsLastRun(marker.c_str(), "2000-06-19-09:06:am"), 1);
}

TEST(MOR002Files, EncodeAndDecodeAreInverse) {
    const char text[] = "Hello World 2026 zZ";
    char encoded[sizeof(text)], decoded[sizeof(text)];
    // The length excludes the terminating zero. The decoded text must equal the input.
    MOREncode1(text, static_cast<int>(sizeof(text) - 1), encoded);
    EXPECT_STRNE(encoded, text);
    MORDecode1(encoded, static_cast<int>(sizeof(text) - 1), decoded);
    EXPECT_STREQ(decoded, text);
    char other[4];
    MOREncode1("a-b", 3, other);
    // Index 1 is the "-" of "a-b".
    EXPECT_EQ(other[1], '\0') << "characters outside the table become zero bytes";
}
