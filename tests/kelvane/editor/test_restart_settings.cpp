// The "Restart Settings" dialog's rules: what it shows, what "Save" writes into the record, the marker and
// the item's row.
#include "AppFixture.h"
#include "editor/RestartSettings.h"
#include "store/RestartMarker.h"
#include "store/SchedItemInfo.h"

#include <optional>

using namespace kelvane;

namespace {

// Builds a TDateTime from calendar parts, with milliseconds 0.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return EncodeDateTime({y, mo, d, h, mi, s, 0});
}
// Fixed "now" given to RestartValuesFromRecord; the dialog shows it as the stop date when the
// record has no stop set.
const TDateTime kNow = at(2026, 12, 13, 10, 0);

// The stop pickers always get the same date and 18:30, so only the choice and the two text boxes
// vary between cases.
RestartValues values(RestartChoice choice, const char* seconds, const char* number, bool stopOn = false) {
    RestartValues v;
    v.choice = choice;
    v.secondsText = seconds;
    v.numberText = number;
    v.stopOn = stopOn;
    v.stopDate = at(2027, 1, 2);
    v.stopTime = EncodeTime(18, 30);
    return v;
}

} // namespace

class RestartSettingsTest : public test::AppFolderTest {
protected:
    static constexpr std::int32_t kRecNo = 12;

    // An item, with or without earlier restart settings, in the table and as the editor's working copy.
    TSchedRecord existing(bool restarting, std::int32_t recNo = kRecNo) {
        // Marks the item as already restarting in the record, with a 5-second pause and a marker,
        // so a test can see what a save clears.
        TSchedRecord r = makeItem(recNo, "Restarting");
        if (restarting) {
            r.RSTART_EX = r.INFINSTART = true;
            r.DELAYSECS = 5;
            CreateRestartMarker(recNo);
        }
        // Edit mode updates the stored row, so the item must be in the table first.
        insertItem(r);
        return r;
    }
    TSchedRecord row(std::int32_t recNo = kRecNo) {
        TSchedRecord r;
        // Reads the stored row, not the editor's working copy, to see what a save wrote at once.
        SchedItemGet(recNo, r);
        return r;
    }
};

// Expected fields, in order: INFINSTART, RESTARTS, DELAYSECS, RUNSTOP_ON, RSTART_EX, marker
// present, Changed.
TEST_F(RestartSettingsTest, SaveWritesTheChoiceTheMarkerAndTheRow) {
    struct Expected {
        bool infinite;
        std::int32_t restarts, delay;
        bool stopOn, restartsExist, marker, changed;
    };
    struct Case {
        const char* name;
        bool restartingBefore;
        RestartValues values;
        Expected record;
    };
    // Zero restarts leave RSTART_EX false yet still create the marker; Do not restart removes the
    // marker and zeroes the pause without checking its boxes; " 10 " is trimmed to 10.
    const Case cases[] = {
        {"unlimited with 30 seconds; the hidden number box does not count",
         false,
         values(RestartChoice::Unlimited, "30", "not a number"),
         {true, 0, 30, false, true, true, true}},
        {"three times without a stop date",
         false,
         values(RestartChoice::SpecifiedNumber, "0", "3"),
         {false, 3, 0, false, true, true, true}},
        {"three times until a stop date",
         true,
         values(RestartChoice::SpecifiedNumber, " 10 ", "3", true),
         {false, 3, 10, true, true, true, true}},
        {"do not restart an item that restarts",
         true,
         values(RestartChoice::DoNotRestart, "x", "y", true),
         {false, 0, 0, false, false, false, true}},
        {"do not restart an item that never had a marker",
         false,
         values(RestartChoice::DoNotRestart, "9", "9"),
         {false, 0, 0, false, false, false, false}},
        {"a specified number with both boxes 0",
         true,
         values(RestartChoice::SpecifiedNumber, "0", "0"),
         {false, 0, 0, false, false, true, true}},
        {"a specified number 0 with a pause restarts nothing",
         true,
         values(RestartChoice::SpecifiedNumber, "15", "0"),
         {false, 0, 15, false, false, true, true}},
        {"blank boxes are 0",
         false,
         values(RestartChoice::SpecifiedNumber, "", "  "),
         {false, 0, 0, false, false, true, true}},
    };
    std::int32_t recNo = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // recNo runs from 21 upward, so no marker or row carries over from one case to the next.
        ++recNo; // an item of its own for each case
        TSchedRecord r = existing(c.restartingBefore, recNo);
        const RestartSaveResult result = SaveRestartSettings(recNo, r, EditorMode::Edit, c.values);
        ASSERT_TRUE(result.saved) << result.message;
        EXPECT_TRUE(result.warnings.empty());
        EXPECT_EQ(r.INFINSTART, c.record.infinite);
        EXPECT_EQ(r.RESTARTS, c.record.restarts);
        EXPECT_EQ(r.DELAYSECS, c.record.delay);
        EXPECT_EQ(r.RUNSTOP_ON, c.record.stopOn);
        EXPECT_EQ(r.RSTART_EX, c.record.restartsExist) << "the editor shows " << (r.RSTART_EX ? "YES" : "NO");
        EXPECT_EQ(RestartMarkerExists(recNo), c.record.marker);
        EXPECT_EQ(r.Changed, c.record.changed ? 1 : 0);

        const TSchedRecord stored = row(recNo);
        EXPECT_EQ(stored.RSTART_EX, c.record.restartsExist) << "the row follows at once";
        // Do not restart clears INFINSTART and DELAYSECS in the row too; any other choice writes
        // only RSTART_EX to the row and leaves the rest for the item's own save.
        if (c.values.choice == RestartChoice::DoNotRestart) {
            EXPECT_FALSE(stored.INFINSTART) << "ending the restarts cleared the row";
            EXPECT_EQ(stored.DELAYSECS, 0);
        } else {
            EXPECT_EQ(stored.INFINSTART, c.restartingBefore) << "the other fields wait for the item's save";
            EXPECT_EQ(stored.RESTARTS, 0);
        }
    }
}

// RUNSTOP_DT takes the day from the date picker and hours and minutes from the time picker: 4
// March 2027 23:59:59 with 06:45:31 gives 4 March 2027 06:45.
TEST_F(RestartSettingsTest, TheStopIsTheDateAtTheTimeWithoutSeconds) {
    TSchedRecord r = existing(false);
    RestartValues v = values(RestartChoice::Unlimited, "0", "0", true);
    v.stopDate = at(2027, 3, 4, 23, 59, 59);
    v.stopTime = at(1999, 1, 1, 6, 45, 31);
    ASSERT_TRUE(SaveRestartSettings(kRecNo, r, EditorMode::Edit, v).saved);
    EXPECT_DOUBLE_EQ(r.RUNSTOP_DT, at(2027, 3, 4, 6, 45));

    // Unchecked, the pickers' moment is still kept; do not restart leaves it.
    v.stopOn = false;
    // With the box unchecked, the moment is still stored: 1 January 2028 at the kept 06:45.
    v.stopDate = at(2028, 1, 1);
    ASSERT_TRUE(SaveRestartSettings(kRecNo, r, EditorMode::Edit, v).saved);
    EXPECT_FALSE(r.RUNSTOP_ON);
    EXPECT_DOUBLE_EQ(r.RUNSTOP_DT, at(2028, 1, 1, 6, 45));
    // Do not restart leaves RUNSTOP_DT as it was.
    ASSERT_TRUE(SaveRestartSettings(kRecNo, r, EditorMode::Edit, values(RestartChoice::DoNotRestart, "", "")).saved);
    EXPECT_DOUBLE_EQ(r.RUNSTOP_DT, at(2028, 1, 1, 6, 45));
}

// Each box must be a whole number from 0 to 2147483647 with no sign, point or extra text; a
// refusal names the control and box, and leaves the record, marker and row untouched.
TEST_F(RestartSettingsTest, InvalidBoxesAreRefusedBeforeAnythingChanges) {
    struct Case {
        const char* name;
        RestartChoice choice;
        const char* seconds;
        const char* number;
        const char* control;
        const char* box;
    };
    const Case cases[] = {
        {"letters in the seconds", RestartChoice::Unlimited, "abc", "0", kRestartSecondsControl,
         "Total seconds to pause between restarts"},
        {"a negative pause", RestartChoice::SpecifiedNumber, "-1", "3", kRestartSecondsControl,
         "Total seconds to pause between restarts"},
        {"a decimal count", RestartChoice::SpecifiedNumber, "1", "2.5", kRestartNumberControl,
         "Specified number of times to restart the scheduled item"},
        {"a signed count", RestartChoice::SpecifiedNumber, "1", "+3", kRestartNumberControl,
         "Specified number of times to restart the scheduled item"},
        {"a count beyond 32 bits", RestartChoice::SpecifiedNumber, "1", "2147483648", kRestartNumberControl,
         "Specified number of times to restart the scheduled item"},
        {"a pause with trailing text", RestartChoice::SpecifiedNumber, "5 s", "3", kRestartSecondsControl,
         "Total seconds to pause between restarts"},
    };
    // One record serves every case, so each refusal also proves the ones before it changed
    // nothing.
    TSchedRecord r = existing(false);
    const TSchedRecord before = r;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartValues v = values(c.choice, c.seconds, c.number);
        const RestartSaveResult result = SaveRestartSettings(kRecNo, r, EditorMode::Edit, v);
        EXPECT_FALSE(result.saved);
        EXPECT_EQ(result.control, c.control);
        EXPECT_EQ(result.message, std::string("Invalid value in \"") + c.box +
                                      "\".  You may only type whole numbers from 0 to 2147483647.");
        EXPECT_EQ(r, before);
        EXPECT_FALSE(RestartMarkerExists(kRecNo));
        EXPECT_FALSE(row().RSTART_EX);
    }
    // 2147483647, the largest 32-bit signed value, is accepted in both boxes.
    RestartValues largest = values(RestartChoice::SpecifiedNumber, "2147483647", "2147483647");
    ASSERT_TRUE(SaveRestartSettings(kRecNo, r, EditorMode::Edit, largest).saved);
    EXPECT_EQ(r.RESTARTS, 2147483647);
}

TEST_F(RestartSettingsTest, ANewItemGetsItsMarkerButNoRowIsWritten) {
    TSchedRecord other = makeItem(kRecNo + 1, "Other");
    insertItem(other);
    TSchedRecord r = makeItem(kRecNo, "New");
    // In Add mode the marker is created and the record is flagged, but no row is written, since
    // the item is not stored yet.
    ASSERT_TRUE(SaveRestartSettings(kRecNo, r, EditorMode::Add, values(RestartChoice::Unlimited, "30", "")).saved);
    EXPECT_TRUE(RestartMarkerExists(kRecNo));
    EXPECT_TRUE(r.RSTART_EX);
    EXPECT_FALSE(SchedItemExists(kRecNo));
    TSchedRecord stored;
    SchedItemGet(kRecNo + 1, stored);
    EXPECT_FALSE(stored.RSTART_EX) << "another item's row is not touched";
}

TEST_F(RestartSettingsTest, SavingWhatIsShownAgainChangesNothing) {
    TSchedRecord r = existing(true);
    r.RUNSTOP_ON = true;
    r.RUNSTOP_DT = at(2027, 5, 6, 7, 8);
    const TSchedRecord before = r;
    // Showing the record and saving what is shown returns the same record with Changed still 0.
    const RestartValues shown = RestartValuesFromRecord(r, kNow);
    ASSERT_TRUE(SaveRestartSettings(kRecNo, r, EditorMode::Edit, shown).saved);
    EXPECT_EQ(r, before);
    EXPECT_EQ(r.Changed, 0);
}

// The choice is Unlimited whenever INFINSTART is set, otherwise Specified number for a positive
// count, otherwise Do not restart, negative counts included; RestartControls holds seconds,
// number, stopCheck and stopPanel.
TEST(RestartDialogDisplay, TheChoiceAndTheControlsFollowTheRecord) {
    struct Case {
        const char* name;
        bool infinite;
        std::int32_t restarts;
        bool stopOn;
        RestartChoice choice;
        RestartControls controls;
    };
    const Case cases[] = {
        {"unlimited", true, 0, false, RestartChoice::Unlimited, {true, false, true, false}},
        {"unlimited wins over a count", true, 4, true, RestartChoice::Unlimited, {true, false, true, true}},
        {"a count", false, 3, false, RestartChoice::SpecifiedNumber, {true, true, true, false}},
        {"a count with a stop", false, 1, true, RestartChoice::SpecifiedNumber, {true, true, true, true}},
        {"no restarts", false, 0, true, RestartChoice::DoNotRestart, {false, false, false, false}},
        {"a negative count is no restarts", false, -2, false, RestartChoice::DoNotRestart, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSchedRecord r;
        r.INFINSTART = c.infinite;
        r.RESTARTS = c.restarts;
        r.DELAYSECS = 7;
        r.RUNSTOP_ON = c.stopOn;
        r.RUNSTOP_DT = at(2027, 2, 3, 4, 5);
        const RestartValues v = RestartValuesFromRecord(r, kNow);
        EXPECT_EQ(v.choice, c.choice);
        EXPECT_EQ(v.secondsText, "7");
        // The count box shows the raw stored number, even -2.
        EXPECT_EQ(v.numberText, std::to_string(c.restarts));
        EXPECT_EQ(v.stopOn, c.stopOn);
        EXPECT_DOUBLE_EQ(v.stopDate, c.stopOn ? r.RUNSTOP_DT : kNow);
        const RestartControls shown = RestartControlsFor(v.choice, v.stopOn);
        EXPECT_EQ(shown.seconds, c.controls.seconds);
        EXPECT_EQ(shown.number, c.controls.number);
        EXPECT_EQ(shown.stopCheck, c.controls.stopCheck);
        EXPECT_EQ(shown.stopPanel, c.controls.stopPanel);
    }
}
