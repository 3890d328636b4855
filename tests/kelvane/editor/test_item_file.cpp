// The item definition file: what it accepts, what it refuses and how it says so.
#include "editor/ItemFile.h"
#include "editor/ItemSave.h"

#include <gtest/gtest.h>
#include <set>

using namespace kelvane;

// Applies an item definition file of KEY=value lines to a schedule record, or refuses the whole
// file with a message that names the key and line. ApplyItemFile returns an empty optional when it
// takes the file and the refusal text otherwise, and a refused file leaves the record untouched.
// It can also fill a list of the keys given. Section and key names match in any case, CRLF and LF
// endings both work, and quoted values turn \n escapes into real line breaks. Sweeps over
// scheduleColumns() check that every date, time and numeric column has the same checks.
TEST(ItemFile, AppliesTheKeysGiven) {
    // The record number 1 and author bob set here are what the REC_NO and AUTHOR expectations
    // below compare against.
    TSchedRecord r = NewItemRecord(1, "bob", EncodeDateTime({2026, 12, 13, 10, 0, 0, 0}));
    std::vector<std::string> given;
    // An empty optional means the file was taken, so ASSERT_FALSE stops the test at the first
    // refusal. The section and key names are given lowercase and mixed case, with CRLF endings, so
    // matching has to ignore case and strip the CR.
    ASSERT_FALSE(ApplyItemFile("[item]\r\ntitle=Backup\r\nTYP_SC=5\r\nTI_QTY=15\r\nTI_UNIT=1\r\n"
                               "SC_END_DT=2027-06-30 18:00\r\nTR_EXCLUE1=Y\r\nTR_EXCLU1F=12:00\r\nTR_EXCLU1T=13:00\r\n"
                               "DESC=\"two\\nlines\"\r\nCONFIRM=Y\r\nREC_NO=77\r\n",
                               r, &given));
    EXPECT_EQ(r.TITLE, "Backup");
    EXPECT_EQ(r.TYP_SC, 5);
    EXPECT_EQ(r.TI_QTY, 15);
    // A value given to the minute is stored with zero seconds and read back in the HH:MM:SS form.
    EXPECT_EQ(IsoDateTime(r.SC_END_DT), "2027-06-30 18:00:00");
    // Only the end of the excluded time range is compared; the enable flag and the From time only
    // have to be taken without a refusal.
    EXPECT_EQ(r.TR_EXCLU1T, EncodeTime(13, 0));
    EXPECT_EQ(r.DESC, "two\nlines");
    EXPECT_TRUE(r.CONFIRM);
    // REC_NO=77 is read and checked but not applied, so the number from NewItemRecord stays.
    EXPECT_EQ(r.REC_NO, 1) << "the record number is the save's to decide";
    EXPECT_EQ(r.AUTHOR, "bob") << "keys left out keep the new item's defaults";
    // The 11 keys in the file are title, TYP_SC, TI_QTY, TI_UNIT, SC_END_DT, TR_EXCLUE1,
    // TR_EXCLU1F, TR_EXCLU1T, DESC, CONFIRM and REC_NO. REC_NO is counted among the keys given
    // even though it is not applied.
    EXPECT_EQ(given.size(), 11u);
}

TEST(ItemFile, RefusesWhatItCannotTake) {
    // Each case pairs one file text with the exact message it must produce, so any change to a
    // refusal text breaks this table.
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case& c : {
             Case{"TITLE=x\n", "The item file has no [ITEM] section"},
             Case{"[ITEM]\nTITLE=x\nCOLOUR=red\n", "Unknown key COLOUR on line 3"},
             Case{"[ITEM]\nTITLE=a\ntitle=b\n", "The key TITLE is given twice, on lines 2 and 3"},
             Case{"[ITEM]\nTYP_SC=five\n", "The value \"five\" of TYP_SC on line 2 is not a whole number"},
             Case{"[ITEM]\nTYP_SC=67\n", "The value of TYP_SC on line 2 must be a schedule type from 0 to 66"},
             Case{"[ITEM]\nO_DAY_TM=9:00\n", "The value \"9:00\" of O_DAY_TM on line 2 is not a time of day as HH:MM"},
             Case{"[ITEM]\nSC_BG_DT=2026-02-30 10:00\n",
                  "The value \"2026-02-30 10:00\" of SC_BG_DT on line 2 is not a date and time that exists, as "
                  "YYYY-MM-DD HH:MM or YYYY-MM-DD HH:MM:SS (years 1 to 9999)"},
             Case{"[ITEM]\nSC_END_DT=0000-01-01 10:00\n",
                  "The value \"0000-01-01 10:00\" of SC_END_DT on line 2 is not a date and time that exists, as "
                  "YYYY-MM-DD HH:MM or YYYY-MM-DD HH:MM:SS (years 1 to 9999)"},
             Case{"[ITEM]\nO_DT_DT=2026-01-01 +9:00\n",
                  "The value \"2026-01-01 +9:00\" of O_DT_DT on line 2 is not a date and time that exists, as "
                  "YYYY-MM-DD HH:MM or YYYY-MM-DD HH:MM:SS (years 1 to 9999)"},
             Case{"[ITEM]\nO_DAY_TM=+9:05\n",
                  "The value \"+9:05\" of O_DAY_TM on line 2 is not a time of day as HH:MM"},
             Case{"[ITEM]\nO_DAY_TM=24:00\n",
                  "The value \"24:00\" of O_DAY_TM on line 2 is not a time of day as HH:MM"},
             Case{"[ITEM]\nFILE_SIZE=inf\n",
                  "The value \"inf\" of FILE_SIZE on line 2 is not a number from 0 to 10^19"},
             Case{"[ITEM]\nFILE_SIZE=nan\n",
                  "The value \"nan\" of FILE_SIZE on line 2 is not a number from 0 to 10^19"},
             Case{"[ITEM]\nREC_STAT=-2000000000\n",
                  "The value of REC_STAT on line 2 does not fit the 10 digits its column holds"},
             Case{"[ITEM]\nTTL_EXECS=-5\n", "The value of TTL_EXECS on line 2 must be a number of launches, 0 or more"},
             Case{"[ITEM]\nTITLE=caf\xe9\n", "Line 2 of the item file is not UTF-8 text or holds a control character"},
             Case{"[ITEM]\nTITLE=a\x01b\n", "Line 2 of the item file is not UTF-8 text or holds a control character"},
             Case{"[ITEM]\nTITLE=\"two\\nlines\"\n",
                  "The value of TITLE on line 2 holds a line break, a tab or another control character; this key "
                  "takes one line"},
             Case{"[ITEM]\nTITLE=a\n[ITEM]\nTITLE=b\n", "The item file has a second [ITEM] section, on line 3"},
             Case{"[ITEM]\nMN_MG_DR1=500\n",
                  "MN_MG_DR1 on line 2: a minimum free space on a user defined drive needs both DRIVE1 (a folder on "
                  "that drive) and MN_MG_DR1 (the megabytes)"},
             Case{"[ITEM]\nACTIVE=yes\n", "The value \"yes\" of ACTIVE on line 2 is not Y or N"},
             Case{"[ITEM]\nO_DAY_EXCL=1234567\n",
                  "The value of O_DAY_EXCL on line 2 You have selected to exclude every day \nof the week for your "
                  "schedule.  This is \nnot allowed.  You must allow your scheduled \nitem to run on at least one day "
                  "of the \nweek otherwise it will never run."},
             Case{"[ITEM]\nTR_EXCLUE3=Y\nTR_EXCLU3F=14:00\nTR_EXCLU3T=13:00\n",
                  "TR_EXCLU3T on line 4: From time can not be later than To time."},
             Case{"[ITEM]\nSHOWOPTS=9\n", "The value of SHOWOPTS on line 2 must be a display option from 0 to 5"},
             Case{"[ITEM]\nDESC=\"open\n", "Unreadable quoted value of DESC on line 2"},
             Case{"[ITEM]\nTYP_SC=4\nO_YR_MT=4\nO_YR_DAY=31\n",
                  "The value of O_YR_DAY on line 4 is not a day of month 4"},
             // Keys the save would overwrite for this item.
             Case{"[ITEM]\nTYP_SC=3\nO_DAY_EXCL=17\n",
                  "O_DAY_EXCL on line 3: weekdays are excluded only for daily items (TYP_SC=1) and intervals of "
                  "minutes, hours or days (TYP_SC=5 with TI_UNIT 1 to 3); this item would lose them"},
             Case{"[ITEM]\nTYP_SC=5\nTI_UNIT=4\nO_DAY_EXCL=1\n",
                  "O_DAY_EXCL on line 4: weekdays are excluded only for daily items (TYP_SC=1) and intervals of "
                  "minutes, hours or days (TYP_SC=5 with TI_UNIT 1 to 3); this item would lose them"},
             Case{"[ITEM]\nMAXRUNTIME=60\nINFINIWAIT=Y\n",
                  "INFINIWAIT on line 3: follows MAXRUNTIME (Y when MAXRUNTIME is 0, no time limit; N otherwise)"},
             Case{"[ITEM]\nPREC_EXIST=Y\n",
                  "PREC_EXIST on line 2: follows FEXIST_AND and FEXIST_OR (Y when either is Y)"},
             Case{"[ITEM]\nWAV_PLAY=\n",
                  "The value of WAV_PLAY on line 2 must be b (play before the run) or a (play during it)"},
             // A C1 control (U+0085, U+009B) is a control character too.
             Case{"[ITEM]\nTITLE=a\u0085b\n",
                  "The value of TITLE on line 2 holds a line break, a tab or another control character; this key "
                  "takes one line"},
             Case{"[ITEM]\nCOMMAND=/bin/\u009b31m\n",
                  "The value of COMMAND on line 2 holds a line break, a tab or another control character; this key "
                  "takes one line"},
             // Every line of [ITEM] is a key, a comment or blank; nothing stands before the first section.
             Case{"[ITEM]\nTITLE=x\nevery day at nine\n",
                  "Line 3 of section [ITEM] is not KEY=value (a comment line begins with ; or #)"},
             Case{"[ITEM]\n=x\n", "Line 2 of section [ITEM] is not KEY=value (a comment line begins with ; or #)"},
             Case{"TITLE=x\n[ITEM]\nCOMMAND=/bin/true\n", "Line 1 of the item file comes before its first section"},
             // Keys the save decides are checked all the same.
             Case{"[ITEM]\nREC_NO=-3\n", "The value of REC_NO on line 2 must be a record number, 0 or more"},
             Case{"[ITEM]\nREV_NO=x\n", "The value \"x\" of REV_NO on line 2 is not a whole number"},
             Case{"[ITEM]\nADMIN_UPDT=maybe\n", "The value of ADMIN_UPDT on line 2 must be Y or N"},
         }) {
        // A default record and its copy let the equality check below prove that the refusal left
        // every field as it was. This needs TSchedRecord to compare field by field.
        TSchedRecord r;
        const TSchedRecord before = r;
        // The list of given keys is left out here, so it is an optional argument.
        auto problem = ApplyItemFile(c.text, r);
        ASSERT_TRUE(problem) << c.text;
        EXPECT_EQ(*problem, c.message);
        EXPECT_EQ(r, before) << "a refused file changes nothing";
    }
    // This is the length edge: 129 bytes is one more than the TITLE column holds. value_or("")
    // turns an acceptance into an empty string, so a file that was taken shows up as a mismatch
    // rather than a crash.
    TSchedRecord r;
    EXPECT_EQ(ApplyItemFile("[ITEM]\nTITLE=" + std::string(129, 'x') + "\n", r).value_or(""),
              "The value of TITLE on line 2 is longer than the 128 bytes its column holds");
}

namespace {

// Returns the refusal text, or "(taken)" when the file is accepted, so one EXPECT_EQ can check
// either outcome.
std::string refusal(const std::string& text) {
    TSchedRecord r;
    return ApplyItemFile(text, r).value_or("(taken)");
}

} // namespace

TEST(ItemFile, RefusesImpossibleDatesAndTimesInEveryDateKey) {
    // Each value is tried on every column whose kind matches, not on one chosen key.
    struct Case {
        const char* value;
        ColumnKind kind; // the keys it is given to
    };
    // The date-times that do not exist are February 30, April 31, February 29 of the non-leap
    // 2027, month 0 and 13, hour 24, minute 60, second 60, and a date without a time. The times of
    // day that are refused are hour 24, minute 60, 99:99, a sign, and added seconds.
    const Case cases[] = {
        {"2026-02-30 10:00", ColumnKind::DateTime}, {"2026-13-01 10:00", ColumnKind::DateTime},
        {"2026-00-10 10:00", ColumnKind::DateTime}, {"2026-04-31 10:00", ColumnKind::DateTime},
        {"2027-02-29 10:00", ColumnKind::DateTime}, {"2026-01-01 24:00", ColumnKind::DateTime},
        {"2026-01-01 12:60", ColumnKind::DateTime}, {"2026-01-01 12:00:60", ColumnKind::DateTime},
        {"2026-01-01", ColumnKind::DateTime},       {"24:00", ColumnKind::TimeOfDay},
        {"12:60", ColumnKind::TimeOfDay},           {"99:99", ColumnKind::TimeOfDay},
        {"-1:00", ColumnKind::TimeOfDay},           {"12:00:00", ColumnKind::TimeOfDay},
    };
    int keys = 0;
    // scheduleColumns() gives every column binding with its kind, so a new date or time column is
    // covered without changing this test.
    for (const ColumnBinding& column : scheduleColumns()) {
        for (const Case& c : cases) {
            if (column.kind != c.kind)
                continue;
            SCOPED_TRACE(std::string(column.column) + "=" + c.value);
            // The message starts the same for every kind; only its tail depends on whether the
            // column holds a date-time or a time of day.
            const std::string expected =
                c.kind == ColumnKind::DateTime
                    ? "a date and time that exists, as YYYY-MM-DD HH:MM or YYYY-MM-DD HH:MM:SS (years 1 to 9999)"
                    : "a time of day as HH:MM";
            EXPECT_EQ(refusal("[ITEM]\n" + std::string(column.column) + "=" + c.value + "\n"),
                      "The value \"" + std::string(c.value) + "\" of " + column.column + " on line 2 is not " +
                          expected);
        }
        // The bool adds 0 or 1, once for each column whatever the cases, so the count below checks
        // that the sweep actually reached the columns.
        keys += column.kind == ColumnKind::DateTime || column.kind == ColumnKind::TimeOfDay;
    }
    EXPECT_EQ(keys, 23) << "every date and time key of the schedule table";
    // 2028 is a leap year, so February 29 is accepted, and 23:59:59 and 23:59 are the highest
    // values each kind takes.
    EXPECT_EQ(refusal("[ITEM]\nSC_END_DT=2028-02-29 23:59:59\nO_DAY_TM=23:59\n"), "(taken)") << "a leap day exists";
}

TEST(ItemFile, RefusesNegativeCountsInEveryNumericKey) {
    // The status and job-type columns are carried as they are; every other number counts or chooses.
    const std::set<std::string> free = {"REC_STAT", "RUN_STAT", "TYP_JOB"};
    int keys = 0;
    for (const ColumnBinding& column : scheduleColumns()) {
        // Only Integer and Number columns are tried, minus the three carried as they are.
        if ((column.kind != ColumnKind::Integer && column.kind != ColumnKind::Number) || free.count(column.column))
            continue;
        ++keys;
        SCOPED_TRACE(column.column);
        // -1 and -2147483648, the smallest 32-bit int, both have to be refused rather than wrapped
        // or clamped.
        for (const char* value : {"-1", "-2147483648"}) {
            const std::string message = refusal("[ITEM]\n" + std::string(column.column) + "=" + value + "\n");
            // Number columns quote the value in their refusal, while Integer columns name a range
            // with "must be". Only this common start is compared, because the rest differs from
            // key to key.
            const std::string begin =
                column.kind == ColumnKind::Number
                    ? "The value \"" + std::string(value) + "\" of " + column.column + " on line 2"
                    : "The value of " + std::string(column.column) + " on line 2 must be ";
            // rfind(begin, 0) == 0 tests that the message starts with begin.
            EXPECT_EQ(message.rfind(begin, 0), 0u) << message;
        }
    }
    // If a numeric column is added or its kind changes, this count changes with it.
    EXPECT_EQ(keys, 21) << "every number of the schedule table but those three";
}

TEST(ItemFile, CommentsAndBlankLinesCarryNothing) {
    TSchedRecord r;
    std::vector<std::string> given;
    // The file has a comment before the section, blank lines, a # comment after leading spaces,
    // and a commented-out TITLE line; none of them are read as keys.
    ASSERT_EQ(ApplyItemFile("; made by hand\n\n[ITEM]\n; every day\n  # at nine\nTYP_SC=1\n\n; TITLE=not this\n"
                            "O_DAY_TM=09:00\nPARMS=a ; b # c\n",
                            r, &given),
              std::nullopt);
    // The list holds only the keys actually given, in the order the file gives them.
    EXPECT_EQ(given, (std::vector<std::string>{"TYP_SC", "O_DAY_TM", "PARMS"}));
    EXPECT_EQ(r.PARMS, "a ; b # c") << "a value runs to the end of its line";
    // The commented-out TITLE was skipped, so the default empty title stays.
    EXPECT_EQ(r.TITLE, "");
}
