// The INI module follows the Windows profile functions.
#include "IniFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using kelvane::IniFile;

// Sections and keys match without regard to case, and only the first of two equal sections or keys
// counts. Values lose their surrounding blanks, so "TITLE = Backup job  " reads as "Backup job",
// while LATE, which sits under the second "[RECORD INFO]", is not found. The text mixes CRLF and
// bare LF, and "[other]" after a bare LF is still found.
TEST(IniFile, LooksUpLikeWindows) {
    const IniFile ini = IniFile::fromText("; comment\r\n[Record Info]\r\nTITLE = Backup job  \r\ntitle=second\r\n"
                                          "EMPTY=\r\n[other]\nTITLE=elsewhere\n[RECORD INFO]\nLATE=1\n");
    struct Case {
        const char *section, *key;
        std::optional<std::string> expected;
    };
    for (const Case& c : {Case{"RECORD INFO", "title", "Backup job"}, Case{"record info", "EMPTY", ""},
                          Case{"OTHER", "Title", "elsewhere"}, Case{"RECORD INFO", "LATE", std::nullopt},
                          Case{"missing", "TITLE", std::nullopt}, Case{"RECORD INFO", "NOPE", std::nullopt}}) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.value(c.section, c.key), c.expected) << "first section and first key win, values trimmed";
    }
    // The three-argument form returns its fallback when the key is absent, where the two-argument
    // form gives std::nullopt.
    EXPECT_EQ(ini.value("missing", "x", "fallback"), "fallback");
}

TEST(IniFile, WritingKeepsEveryOtherLine) {
    IniFile ini = IniFile::fromText("; keep me\n[A]\nx=1\n\n[B]\ny=2\n");
    // The section "a" and key "X" match "[A]" and "x" without regard to case, so x=1 is replaced
    // in place. The new key z goes last in its section, before the blank line, and the new section
    // C goes at the end after a blank line. The result uses CRLF on every line although the input
    // used bare LF.
    ini.setValue("a", "X", "10");
    ini.setValue("A", "z", "3");
    ini.setValue("C", "w", "4");
    EXPECT_EQ(ini.text(), "; keep me\r\n[A]\r\nx=10\r\nz=3\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nw=4\r\n");

    kelvane::test::TempDir dir;
    ini.save(dir.file("x.ini"));
    IniFile back;
    ASSERT_TRUE(back.load(dir.file("x.ini")));
    EXPECT_EQ(back.text(), ini.text());
    // load returns false for a file that does not exist rather than throwing.
    EXPECT_FALSE(back.load(dir.file("missing.ini")));
}

TEST(IniFile, AValueWithALineBreakIsRefusedNotWritten) {
    IniFile ini = IniFile::fromText("[RECORD INFO]\r\nTITLE=a\r\n");
    // A CR or LF anywhere in a value throws std::invalid_argument before anything changes, so a
    // value can never add a line of its own such as another key or a section header.
    for (const char* value : {"b\nCOMMAND=/bin/sh", "b\rCOMMAND=/bin/sh", "b\r\n[OTHER]"})
        EXPECT_THROW(ini.setValue("RECORD INFO", "TITLE", value), std::invalid_argument) << value;
    // The same refusal holds for a line break in the section name.
    EXPECT_THROW(ini.setValue("RECORD INFO\n[X]", "TITLE", "b"), std::invalid_argument);
    EXPECT_EQ(ini.text(), "[RECORD INFO]\r\nTITLE=a\r\n") << "nothing was written";
    // Tabs and double quotes are not line breaks and pass through unaltered.
    ini.setValue("RECORD INFO", "TITLE", "tab\tand \"quotes\" stay");
    EXPECT_EQ(ini.value("RECORD INFO", "TITLE", ""), "tab\tand \"quotes\" stay");
}
