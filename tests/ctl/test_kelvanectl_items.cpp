// kelvanectl add, edit and export.
#include "AppPaths.h"
#include "CtlFrame.h"
#include "CtlFixture.h"
#include "IniFile.h"
#include "Processes.h"
#include "dbf/DbfTable.h"
#include "editor/RequiredFiles.h"
#include "store/RestartMarker.h"
#include "store/SchedItemInfo.h"
#include "users/UserMaintenance.h"

#include <cstdlib>
#include <sstream>

using namespace kelvane;

class KelvanectlItemsTest : public test::KelvanectlTest {
protected:
    // Keeps every line of an export except those starting with SC_BG_DT= or LST_RUN_DT=.
    // rfind(prefix, 0) == 0 is a starts-with test, so a key that only contains the prefix later in
    // the line stays. Each kept line gets a "\n", so a last line without one gains it; both sides
    // of a comparison pass through here, so that evens out. For example,
    // "TITLE=X\nSC_BG_DT=2026-01-01 08:07\n" becomes "TITLE=X\n".
    static std::string withoutBegin(const std::string& exported) {
        std::istringstream in(exported);
        std::string line, out;
        while (std::getline(in, line))
            if (line.rfind("SC_BG_DT=", 0) != 0 && line.rfind("LST_RUN_DT=", 0) != 0)
                out += line + "\n";
        return out;
    }
    // The export without the lines a save sets anew.
    static std::string stable(const std::string& exported) {
        std::istringstream in(exported);
        std::string line, out;
        // Matches the same way as withoutBegin: only a prefix at column 0 drops a line. Blank
        // lines and section contents are kept, so lists and messages still take part in the
        // comparison.
        while (std::getline(in, line))
            if (line.rfind("REC_NO=", 0) != 0 && line.rfind("REV_NO=", 0) != 0 && line.rfind("AUTH_DT=", 0) != 0)
                out += line + "\n";
        return out;
    }
};

// Round trip: an item added from text, exported, then added again from that export must export the
// same, apart from the fields stable() drops. The first add printing "1\n" relies on the store
// holding no items when the test starts.
TEST_F(KelvanectlItemsTest, ExportAddExportGivesAnEqualItem) {
    const Result first =
        add(kAdministrator, "[ITEM]\nTITLE=Every quarter hour\nCOMMAND=/bin/echo\nPARMS=\"a  b\"\n"
                            "WRK_DIR=/tmp\nTYP_SC=5\nTI_QTY=15\nTI_UNIT=1\nO_DAY_EXCL=17\n"
                            "TR_EXCLUE1=Y\nTR_EXCLU1F=12:00\nTR_EXCLU1T=13:00\nSC_BG_DT=2026-01-01 08:07\n"
                            "SC_END_DT=2030-12-31 23:00\nDESC=\"Line one\\nLine two\"\nCONFIRM=Y\n"
                            "MAXRUNTIME=90\nSHOWOPTS=3\nMAX_PRUNS=4\nRESTARTS=3\nDELAYSECS=5\nGDSMINUTES=30\n");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(first.out, "1\n");
    const Result exported = ctl(kAdministrator, {"export", "1"});
    ASSERT_EQ(exported.status, 0);
    // The quoted PARMS value comes back without its quotes, and the double space inside it is
    // kept.
    EXPECT_NE(exported.out.find("PARMS=a  b\n"), std::string::npos) << "kept as typed";
    // GDSMINUTES must survive the add even though nothing else in this test reads it.
    EXPECT_NE(exported.out.find("GDSMINUTES=30\n"), std::string::npos) << "a key no window sets is stored";
    const Result copy = add(kAdministrator, exported.out);
    ASSERT_EQ(copy.status, 0) << copy.err;
    EXPECT_EQ(copy.out, "2\n");
    // The copy is item 2. Its record number, revision and author date differ by nature, so
    // stable() strips them before the comparison.
    EXPECT_EQ(stable(ctl(kAdministrator, {"export", "2"}).out), stable(exported.out));
    // The copy kept the 08:07 begin of SC_BG_DT. Steps of a quarter hour from 08:07 reach 10:07
    // after eight steps (08:07 + 8 × 15 min), the first run after 10:00:10. The output gives the
    // display form and the ISO form, separated by a tab.
    EXPECT_EQ(ctl(kAdministrator, {"next-run", "2", "--at", "2026-12-14 10:00:10"}).out,
              "12/14/2026 10:07 am\t2026-12-14 10:07:00\n");
}

// Edit is a merge: keys missing from the edit file keep their stored values.
TEST_F(KelvanectlItemsTest, EditChangesOnlyTheKeysGiven) {
    ASSERT_EQ(add(kAdministrator, "[ITEM]\nTITLE=Report\nCOMMAND=/bin/true\nO_DAY_TM=07:15\n").status, 0);
    // Snapshot taken before the edit, so the whole record can be compared afterwards.
    TSchedRecord before;
    SchedItemGet(1, before);
    test::writeText(m_dir.file("change.ini"), "[ITEM]\nTITLE=Morning report\n");
    const Result edited = ctl(kAdministrator, {"edit", "1", m_dir.file("change.ini")});
    ASSERT_EQ(edited.status, 0) << edited.err;
    TSchedRecord after;
    SchedItemGet(1, after);
    EXPECT_EQ(after.TITLE, "Morning report");
    // Each save through edit raises REV_NO by exactly one.
    EXPECT_EQ(after.REV_NO, before.REV_NO + 1);
    EXPECT_EQ(after.O_DAY_TM, before.O_DAY_TM);
    // Resets the three fields an edit may change to their old values. After that, the equality of
    // whole records (TSchedRecord's operator==) proves no other field moved.
    after.TITLE = before.TITLE;
    after.REV_NO = before.REV_NO;
    after.AUTH_DT = before.AUTH_DT;
    EXPECT_EQ(after, before);
}

TEST_F(KelvanectlItemsTest, OwnershipAndRights) {
    // bob gets the default rights plus LVL_OU_VD and LVL_OU_ED. carol gets no rights at all. The
    // assertions treat a false return from AddUser as a successful add.
    Rights rights = NewUserRights();
    rights[LVL_OU_VD] = rights[LVL_OU_ED] = true;
    ASSERT_FALSE(AddUser("bob", "", rights));
    ASSERT_FALSE(AddUser("carol", "", Rights{}));
    ASSERT_EQ(add(kAdministrator, "[ITEM]\nTITLE=Admin's\nCOMMAND=/bin/true\n").status, 0);
    test::writeText(m_dir.file("change.ini"), "[ITEM]\nTITLE=Bob was here\n");
    // bob holds the rights named above, yet his edit of the Administrator's item is still refused
    // with exit status 1.
    const Result bobEdits = ctl("bob", {"edit", "1", m_dir.file("change.ini")});
    EXPECT_EQ(bobEdits.status, 1);
    // Error texts are compared byte for byte, so any change to the tool's wording must be mirrored
    // here.
    EXPECT_EQ(bobEdits.err, "kelvanectl: Your user id, bob, does not have proper authority to modify this scheduled "
                            "task.  Only the owner of user id Administrator may modify this scheduled task.\n");
    EXPECT_EQ(ctl("carol", {"add", m_dir.file("change.ini")}).err,
              "kelvanectl: Your current access rights do not permit you add schedule items.\n");
    EXPECT_EQ(ctl("carol", {"export", "1"}).err,
              "kelvanectl: Your current access rightrs do not permit you to view records created by other user ids\n");
    // An AUTHOR key naming another user does not let bob add on that user's behalf.
    const Result bobAdds = add("bob", "[ITEM]\nTITLE=Bob's\nCOMMAND=/bin/true\nAUTHOR=Administrator\n");
    EXPECT_EQ(bobAdds.status, 1) << "an item for somebody else is refused like any other user's item";
    // The refused add took no number: bob's item becomes 2, right after the Administrator's item
    // 1.
    EXPECT_EQ(add("bob", "[ITEM]\nTITLE=Bob's\nCOMMAND=/bin/true\n").out, "2\n");
    TSchedRecord bobs;
    SchedItemGet(2, bobs);
    // Without AUTHOR, the author is the user who ran the command.
    EXPECT_EQ(bobs.AUTHOR, "bob");
    const Result unknown = add(kAdministrator, "[ITEM]\nTITEL=typo\n");
    EXPECT_EQ(unknown.err, "kelvanectl: Unknown key TITEL on line 2\n");
    EXPECT_FALSE(SchedItemExists(3));
}

TEST_F(KelvanectlItemsTest, RestartFieldsKeepTheirMarkerAndEndRestartsEndsThem) {
    // Setting RSTART_EX=Y on add creates the restart marker for item 1.
    ASSERT_EQ(add(kAdministrator, "[ITEM]\nTITLE=Poll\nCOMMAND=/bin/true\nRSTART_EX=Y\nRESTARTS=3\n").status, 0);
    EXPECT_TRUE(RestartMarkerExists(1));
    // end-restarts clears the marker and also resets RSTART_EX and RESTARTS in the row.
    const Result ended = ctl(kAdministrator, {"end-restarts", "1"});
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_EQ(ended.out, "Restart actions are now cancelled for the scheduled item.\n");
    EXPECT_FALSE(RestartMarkerExists(1));
    TSchedRecord r;
    SchedItemGet(1, r);
    EXPECT_FALSE(r.RSTART_EX);
    EXPECT_EQ(r.RESTARTS, 0);
    // A second end-restarts fails with status 1, because no restart is left to end.
    EXPECT_EQ(ctl(kAdministrator, {"end-restarts", "1"}).status, 1) << "nothing left to end";

    // Edits keep the marker in step with RSTART_EX in both directions: Y creates it, N removes it.
    test::writeText(m_dir.file("on.ini"), "[ITEM]\nRSTART_EX=Y\nINFINSTART=Y\n");
    ASSERT_EQ(ctl(kAdministrator, {"edit", "1", m_dir.file("on.ini")}).status, 0);
    EXPECT_TRUE(RestartMarkerExists(1));
    test::writeText(m_dir.file("off.ini"), "[ITEM]\nRSTART_EX=N\n");
    ASSERT_EQ(ctl(kAdministrator, {"edit", "1", m_dir.file("off.ini")}).status, 0);
    EXPECT_FALSE(RestartMarkerExists(1));
}

TEST_F(KelvanectlItemsTest, RequiredFileListsTravelWithTheItem) {
    using Paths = std::vector<std::string>;
    // Inside a list section, a blank line is skipped, leading spaces of a path are kept, CRLF line
    // ends are accepted, and ';' and '=' are ordinary path characters, not comments or keys.
    const Result first = add(kAdministrator, "[ITEM]\nTITLE=Needs files\nCOMMAND=/bin/true\nDEL_OR_F=Y\n"
                                             "[REQUIRED_AND]\n/data/in.csv\n\n  /data/lead blank.txt\n"
                                             "[REQUIRED_OR]\r\n/a;b\r\n/c=d\r\n");
    ASSERT_EQ(first.status, 0) << first.err;
    TSchedRecord stored;
    SchedItemGet(1, stored);
    // FEXIST_AND, FEXIST_OR and PREC_EXIST are not in the file. They are set because the lists are
    // non-empty.
    EXPECT_TRUE(stored.FEXIST_AND && stored.FEXIST_OR && stored.PREC_EXIST) << "the row follows the lists";
    EXPECT_TRUE(stored.DEL_OR_F);
    EXPECT_EQ(ReadRequiredFiles(RequiredList::And, 1), (Paths{"/data/in.csv", "  /data/lead blank.txt"}));
    EXPECT_EQ(ReadRequiredFiles(RequiredList::Or, 1), (Paths{"/a;b", "/c=d"}));

    const Result exported = ctl(kAdministrator, {"export", "1"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    // The export writes both lists with LF line ends and without the skipped blank line, in the
    // order they were given.
    EXPECT_NE(exported.out.find("\n[REQUIRED_AND]\n/data/in.csv\n  /data/lead blank.txt\n[REQUIRED_OR]\n/a;b\n/c=d\n"),
              std::string::npos)
        << exported.out;
    const Result copy = add(kAdministrator, exported.out);
    ASSERT_EQ(copy.status, 0) << copy.err;
    ASSERT_EQ(copy.out, "2\n");
    EXPECT_EQ(stable(ctl(kAdministrator, {"export", "2"}).out), stable(exported.out));
    EXPECT_EQ(ReadRequiredFiles(RequiredList::And, 2), ReadRequiredFiles(RequiredList::And, 1));
    EXPECT_EQ(ReadRequiredFiles(RequiredList::Or, 2), ReadRequiredFiles(RequiredList::Or, 1));

    // An absent section leaves its list alone; an empty one clears it.
    test::writeText(m_dir.file("change.ini"), "[ITEM]\nTITLE=Fewer files\n[REQUIRED_OR]\n");
    // The edit file has no [REQUIRED_AND] and an empty [REQUIRED_OR].
    const Result edited = ctl(kAdministrator, {"edit", "2", m_dir.file("change.ini")});
    ASSERT_EQ(edited.status, 0) << edited.err;
    SchedItemGet(2, stored);
    // The AND list and its flag stay, with both paths. The OR list is emptied, its flag cleared,
    // and its section no longer exported.
    EXPECT_TRUE(stored.FEXIST_AND);
    EXPECT_FALSE(stored.FEXIST_OR);
    EXPECT_EQ(ReadRequiredFiles(RequiredList::And, 2).size(), 2u);
    EXPECT_TRUE(ReadRequiredFiles(RequiredList::Or, 2).empty());
    EXPECT_EQ(ctl(kAdministrator, {"export", "2"}).out.find("[REQUIRED_OR]"), std::string::npos);

    // The tab inside "/tab\there" makes the path unstorable.
    const Result bad = add(kAdministrator, "[ITEM]\nTITLE=Bad\nCOMMAND=/bin/true\n[REQUIRED_OR]\n/ok\n/tab\there\n");
    EXPECT_EQ(bad.status, 1);
    // Line numbers count through the whole file: [ITEM] is 1, [REQUIRED_OR] is 4, "/ok" is 5, and
    // the bad path is 6.
    EXPECT_EQ(bad.err, "kelvanectl: The path on line 6 of section [REQUIRED_OR] holds a line break, a tab or another "
                       "control character, which a path of this list cannot keep\n");
    // The refusal covers the whole add: neither the row nor the valid "/ok" path was written under
    // number 3.
    EXPECT_FALSE(SchedItemExists(3));
    EXPECT_TRUE(ReadRequiredFiles(RequiredList::Or, 3).empty());
}

TEST_F(KelvanectlItemsTest, DateListsTravelWithTheItem) {
    // [CUSTOM_DATES] entries take the forms YYYY-MM-DD HH:MM, MM-DD HH:MM or MM HH:MM. A
    // description may follow after a tab.
    const Result first = add(kAdministrator, "[ITEM]\nTITLE=Custom\nCOMMAND=/bin/true\nTYP_SC=66\n"
                                             "[CUSTOM_DATES]\n2030-05-01 08:30\tFirst of May\n12-25 07:00\n03 18:45\n");
    ASSERT_EQ(first.status, 0) << first.err;
    // [EXCLUDE_DATES] entries carry no time. This section also uses CRLF line ends and holds a
    // blank line.
    const Result second = add(kAdministrator, "[ITEM]\nTITLE=Daily\nCOMMAND=/bin/true\nTYP_SC=1\n"
                                              "[EXCLUDE_DATES]\r\n2004-02-29\tleap day\r\n\r\n12-25\r\n08\r\n");
    ASSERT_EQ(second.status, 0) << second.err;
    TSchedRecord stored;
    SchedItemGet(1, stored);
    // Each list sets only its own flag: INCLDTLIST for custom dates and EXCLDTLIST for exclude
    // dates.
    EXPECT_TRUE(stored.INCLDTLIST);
    EXPECT_FALSE(stored.EXCLDTLIST);
    SchedItemGet(2, stored);
    EXPECT_TRUE(stored.EXCLDTLIST);

    // Copies item 1 to item 3 and item 2 to item 4, in that order.
    for (const char* n : {"1", "2"}) {
        const Result exported = ctl(kAdministrator, {"export", n});
        ASSERT_EQ(exported.status, 0) << exported.err;
        const Result copy = add(kAdministrator, exported.out);
        ASSERT_EQ(copy.status, 0) << copy.err;
        // Drops the trailing "\n" from the number that add prints.
        const std::string copyNo = copy.out.substr(0, copy.out.size() - 1);
        // A custom-dates item begins at the moment of its save, which may be the next second for the copy.
        EXPECT_EQ(withoutBegin(stable(ctl(kAdministrator, {"export", copyNo}).out)),
                  withoutBegin(stable(exported.out)));
    }
    // The copy of the custom list keeps the entry order and the tab-separated description.
    EXPECT_NE(ctl(kAdministrator, {"export", "3"})
                  .out.find("\n[CUSTOM_DATES]\n2030-05-01 08:30\tFirst of May\n12-25 07:00\n03 18:45\n"),
              std::string::npos);
    // The exported exclude list has LF line ends and no blank line.
    EXPECT_NE(ctl(kAdministrator, {"export", "4"}).out.find("\n[EXCLUDE_DATES]\n2004-02-29\tleap day\n12-25\n08\n"),
              std::string::npos);
    // Display form: a full date shows its weekday, MM-DD shows as "Dec 25", MM alone as "Mar", and
    // 18:45 becomes 06:45 pm. An entry without a description still ends with a tab.
    EXPECT_EQ(ctl(kAdministrator, {"dates", "3", "--include"}).out,
              "May 01, 2030, Wed 08:30 am\tFirst of May\nDec 25 07:00 am\t\nMar 06:45 pm\t\n");

    // An empty section clears its list and the flag follows; an absent one leaves it alone.
    test::writeText(m_dir.file("change.ini"), "[ITEM]\nTITLE=No dates\n[EXCLUDE_DATES]\n");
    // Editing with an empty [EXCLUDE_DATES] clears both the list and EXCLDTLIST. After that, dates
    // prints nothing for item 4.
    ASSERT_EQ(ctl(kAdministrator, {"edit", "4", m_dir.file("change.ini")}).status, 0);
    SchedItemGet(4, stored);
    EXPECT_FALSE(stored.EXCLDTLIST);
    EXPECT_EQ(ctl(kAdministrator, {"dates", "4"}).out, "");

    struct Case {
        const char* body;
        std::string err;
    } cases[] = {
        {"[EXCLUDE_DATES]\n12-25\n02-29\n",
         "kelvanectl: The entry on line 7 of section [EXCLUDE_DATES] is February 29 as MM-DD: February 29 can not be "
         "an every-year date: not every year has it.  Add it as a specific date instead.\n"},
        {"[CUSTOM_DATES]\n2030-01-01\n",
         "kelvanectl: The entry \"2030-01-01\" on line 6 of section [CUSTOM_DATES] is not YYYY-MM-DD HH:MM, MM-DD "
         "HH:MM or MM HH:MM (a description follows a tab)\n"},
        {"[EXCLUDE_DATES]\n01\n02\n03\n04\n05\n06\n07\n08\n09\n10\n11\n12\n",
         "kelvanectl: The entry on line 17 of section [EXCLUDE_DATES] leaves no day of the year free: Too many exclude "
         "dates have been selected for a given year.  You can not block off a range of consecutive dates that total "
         "365 days (one year) or more.  You must have at least one empty date within your range.\n"},
    };
    for (const auto& c : cases) {
        const Result bad =
            add(kAdministrator, std::string("[ITEM]\nTITLE=Bad\nCOMMAND=/bin/true\nTYP_SC=1\n") + c.body);
        EXPECT_EQ(bad.status, 1);
        EXPECT_EQ(bad.err, c.err);
    }
    // Items 1 to 4 exist. None of the three refused adds created item 5.
    EXPECT_FALSE(SchedItemExists(5));
}

TEST_F(KelvanectlItemsTest, DatesAndTheLibrary) {
    ASSERT_EQ(add(kAdministrator, "[ITEM]\nTITLE=Daily\nCOMMAND=/bin/true\nTYP_SC=1\n"
                                  "[EXCLUDE_DATES]\n12-25\tChristmas\n2030-01-01\n")
                  .status,
              0);
    ASSERT_EQ(add(kAdministrator, "[ITEM]\nTITLE=Other\nCOMMAND=/bin/true\nTYP_SC=1\n").status, 0);
    // Without --include, dates shows the exclude list. Entries without a time print no time of
    // day.
    EXPECT_EQ(ctl(kAdministrator, {"dates", "1"}).out, "Dec 25\tChristmas\nJan 01, 2030, Tue\t\n");

    // Saves item 1's list into the library under the name Holidays and prints the library id.
    const Result saved = ctl(kAdministrator, {"dates-lib", "save", "Holidays", "1", "--desc", "yearly"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.out, "1\n");
    // Saving again under an existing name replaces that entry and keeps its id.
    EXPECT_EQ(ctl(kAdministrator, {"dates-lib", "save", "Holidays", "1"}).out, "1\n") << "replaced, same id";
    // A list line gives id, name and number of dates. The saved list is an exclude list, so the
    // --include listing is empty.
    EXPECT_EQ(ctl(kAdministrator, {"dates-lib", "list"}).out, "1\tHolidays\t2\n");
    EXPECT_EQ(ctl(kAdministrator, {"dates-lib", "list", "--include"}).out, "");
    EXPECT_EQ(ctl(kAdministrator, {"dates-lib", "show", "1"}).out, "Dec 25\tChristmas\nJan 01, 2030, Tue\t\n");

    // Loading copies the library dates into item 2 and sets its EXCLDTLIST.
    const Result loaded = ctl(kAdministrator, {"dates-lib", "load", "1", "2"});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(ctl(kAdministrator, {"dates", "2"}).out, "Dec 25\tChristmas\nJan 01, 2030, Tue\t\n");
    TSchedRecord other;
    SchedItemGet(2, other);
    EXPECT_TRUE(other.EXCLDTLIST);
    // A missing library id gives status 1. An unknown subcommand gives status 2, so the two cases
    // can be told apart.
    EXPECT_EQ(ctl(kAdministrator, {"dates-lib", "show", "9"}).status, 1);
    EXPECT_EQ(ctl(kAdministrator, {"dates-lib", "frobnicate"}).status, 2);

    ASSERT_FALSE(AddUser("carol", "", Rights{}));
    // carol has no rights, so she can neither view nor load into the Administrator's item 1.
    EXPECT_EQ(ctl("carol", {"dates", "1"}).status, 1) << "viewing another user's item needs the right to";
    EXPECT_EQ(ctl("carol", {"dates-lib", "load", "1", "1"}).status, 1);
}

TEST_F(KelvanectlItemsTest, UtilityDefinitionsTravelWithTheItem) {
    // The monitored file must exist when the item is added. Later it is rewritten to show that
    // copies do not depend on its contents.
    const std::string watched = m_dir.file("watched.txt");
    test::writeText(watched, "abc");
    // [PRINT] lines are kind, copies and path, and the path may hold spaces. [PROGRAMS] lines are
    // tab-separated fields, and trailing fields may be left out.
    const Result printing = add(kAdministrator, "[ITEM]\nTITLE=Print\nCOMMAND=MOR-PRECMD-PRINT-DOCUMENT\n"
                                                "[PRINT]\nDIR 2 /data/folder\nFILE 0 /data/a file.txt\n"
                                                "[PROGRAMS]\n/bin/echo\tSay it\t/tmp\thello  world\n/bin/true\n"
                                                "[SYSTEM_PARAMETERS]\nDATE_FORMAT=2\nTIME=N\nPREFIX=N\n");
    ASSERT_EQ(printing.status, 0) << printing.err;
    // Keys in [CLOSE] are matched without regard to case: app3_case_title is accepted, and the
    // export writes it in upper case.
    const Result closing =
        add(kAdministrator, "[ITEM]\nTITLE=Close\nCOMMAND=MOR-PRECMD-CLOSE-APPLICATIONS\n[CLOSE]\n"
                            "APP3_TITLE=note\napp3_case_title=No\nAPP3_STR_TITLE=Partial\nAPP3_FORCE_LEVL=Low\n");
    ASSERT_EQ(closing.status, 0) << closing.err;
    const Result watching =
        add(kAdministrator, "[ITEM]\nTITLE=Watch\nCOMMAND=MOR-PRECMD-MONITOR-FILES\n[MONITOR]\n" + watched + "\n");
    ASSERT_EQ(watching.status, 0) << watching.err;
    // [POPUP_TEXT] takes plain text, including braces and a blank last line. It is stored as rich
    // text and exported as [POPUP_MESSAGE].
    const Result message = add(kAdministrator, "[ITEM]\nTITLE=Note\nCOMMAND=MOR-PRECMD-GENERAL-POPUP-MESSAGE\n"
                                               "[POPUP_TEXT]\nTea at {five}\n\n");
    ASSERT_EQ(message.status, 0) << message.err;

    TSchedRecord stored;
    SchedItemGet(1, stored);
    // SIMPLER_EX and KVSYSPARMS are set because their sections are present, not because the file
    // names them.
    EXPECT_TRUE(stored.SIMPLER_EX && stored.KVSYSPARMS) << "the flags follow the sections";
    const Result exported = ctl(kAdministrator, {"export", "1"});
    // The export is not a copy of the input. FILE comes before DIR, a short program line is padded
    // to three tabs, and [SYSTEM_PARAMETERS] is written with every key, using values for those the
    // file left out.
    EXPECT_NE(exported.out.find("\n[PRINT]\nFILE 0 /data/a file.txt\nDIR 2 /data/folder\n[PROGRAMS]\n"
                                "/bin/echo\tSay it\t/tmp\thello  world\n/bin/true\t\t\t\n[SYSTEM_PARAMETERS]\n"
                                "DATE=Y\nDATE_FORMAT=2\nTIME=N\nTIME_FORMAT=0\nDELIMITER=N\nDELIMITER_CHARACTER=+\n"
                                "PREFIX=N\n"),
              std::string::npos)
        << exported.out;
    EXPECT_NE(ctl(kAdministrator, {"export", "2"})
                  .out.find("APP3_TITLE=note\nAPP3_CASE_TITLE=No\n"
                            "APP3_STR_TITLE=Partial\n"),
              std::string::npos);
    EXPECT_NE(ctl(kAdministrator, {"export", "4"}).out.find("[POPUP_MESSAGE]\n{\\rtf1"), std::string::npos);

    // Each exported item comes back equal, lists and message included, even once the watched file changed.
    test::writeText(watched, "changed");
    // Items 1 to 4 exist, so the copy of item n becomes n + 4.
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const std::string original = ctl(kAdministrator, {"export", std::to_string(n)}).out;
        const Result copy = add(kAdministrator, original);
        ASSERT_EQ(copy.status, 0) << copy.err;
        EXPECT_EQ(stable(ctl(kAdministrator, {"export", std::to_string(n + 4)}).out), stable(original));
    }

    // A section the command does not use is refused before anything is stored; so is nothing to pass.
    const Result unused = add(kAdministrator, "[ITEM]\nTITLE=Wrong\nCOMMAND=/bin/true\n[PRINT]\nFILE 1 /x\n");
    EXPECT_EQ(unused.err, "kelvanectl: [PRINT]: only an item whose COMMAND is MOR-PRECMD-PRINT-DOCUMENT uses it; "
                          "this item would lose it\n");
    // DATE=N together with TIME=N leaves nothing to pass. Only the start of the message is
    // checked.
    const Result nothing = add(kAdministrator, "[ITEM]\nTITLE=Nothing\nCOMMAND=/bin/true\n[SYSTEM_PARAMETERS]\n"
                                               "DATE=N\nTIME=N\n");
    EXPECT_EQ(nothing.status, 1);
    EXPECT_NE(nothing.err.find("[SYSTEM_PARAMETERS]: Include the launch date"), std::string::npos) << nothing.err;
    const Result badCopies = add(kAdministrator, "[ITEM]\nTITLE=Bad\nCOMMAND=MOR-PRECMD-PRINT-DOCUMENT\n[PRINT]\n"
                                                 "FILE many /x\n");
    EXPECT_EQ(badCopies.err, "kelvanectl: The copies \"many\" on line 5 of section [PRINT] are not a whole number "
                             "from 0 to 99999\n");
    // Items 1 to 8 are the originals and their copies. None of the three refused adds made item 9.
    EXPECT_FALSE(SchedItemExists(9));

    // An edit that leaves out a section keeps what is stored; an empty one clears it.
    test::writeText(m_dir.file("change.ini"), "[ITEM]\nTITLE=Print less\n[PROGRAMS]\n");
    // The empty [PROGRAMS] section clears the program rows and SIMPLER_EX. The absent [PRINT] and
    // [SYSTEM_PARAMETERS] sections leave their rows and KVSYSPARMS as they were.
    ASSERT_EQ(ctl(kAdministrator, {"edit", "1", m_dir.file("change.ini")}).status, 0);
    SchedItemGet(1, stored);
    EXPECT_FALSE(stored.SIMPLER_EX);
    EXPECT_TRUE(stored.KVSYSPARMS);
    EXPECT_EQ(countRows(FilesToPrintPath(), 1), 2u);
    EXPECT_EQ(countRows(SimplePrgmRunListPath(), 1), 0u);
}

TEST_F(KelvanectlItemsTest, ItemFileLinesThatBeginWithABracketStayWhatTheyAre) {
    // Brackets inside a path or a title are data. The last program line starts with "[", but it is
    // not a whole bracketed name, so it stays a program line.
    const Result odd = add(kAdministrator, "[ITEM]\nTITLE=Odd\nCOMMAND=MOR-PRECMD-PRINT-DOCUMENT\n[PRINT]\n"
                                           "DIR 1 [reports]\n[PROGRAMS]\n/bin/true\t[Nightly] cleanup\n"
                                           "[odd\tTitle [x]\t/tmp\t--a=b\n");
    ASSERT_EQ(odd.status, 0) << odd.err;
    // The two program rows are /bin/true and the one beginning "[odd".
    EXPECT_EQ(countRows(SimplePrgmRunListPath(), 1), 2u) << "a line that only begins with [ is no section";
    const Result exported = ctl(kAdministrator, {"export", "1"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const Result copy = add(kAdministrator, exported.out);
    ASSERT_EQ(copy.status, 0) << copy.err;
    EXPECT_EQ(stable(ctl(kAdministrator, {"export", "2"}).out), stable(exported.out));

    const Result message = add(kAdministrator, "[ITEM]\nTITLE=Note\nCOMMAND=MOR-PRECMD-GENERAL-POPUP-MESSAGE\n"
                                               "[POPUP_TEXT]\nHello\n[Reminder] call Bob\nbye\n");
    ASSERT_EQ(message.status, 0) << message.err;
    // The message is written to item 3's message file as rich text. Each plain line ends with
    // \par, so the bracketed line stays text.
    EXPECT_NE(test::readText(MessageFilePath(3)).find("[Reminder] call Bob\\par\nbye"), std::string::npos);
    const Result unknown = add(kAdministrator, "[ITEM]\nTITLE=Note\nCOMMAND=MOR-PRECMD-GENERAL-POPUP-MESSAGE\n"
                                               "[POPUP_TEXT]\nHello\n[Reminder]\nbye\n");
    EXPECT_EQ(unknown.err, "kelvanectl: Unknown section [Reminder] on line 6\n");

    // Flags the file sets are kept, even where a list exists; a message left from an earlier command is not
    // exported.
    test::writeText(m_dir.file("off.ini"), "[ITEM]\nCOMMAND=/bin/true\nSIMPLER_EX=N\n");
    // Changing item 3's command to /bin/true means its stored message is no longer exported.
    ASSERT_EQ(ctl(kAdministrator, {"edit", "3", m_dir.file("off.ini")}).status, 0);
    const Result plain = ctl(kAdministrator, {"export", "3"});
    EXPECT_EQ(plain.out.find("[POPUP_MESSAGE]"), std::string::npos);
    // Item 1 still has program rows. Only SIMPLER_EX is turned off, and the copy must keep it off
    // rather than infer it from the list.
    test::writeText(m_dir.file("off.ini"), "[ITEM]\nSIMPLER_EX=N\n");
    ASSERT_EQ(ctl(kAdministrator, {"edit", "1", m_dir.file("off.ini")}).status, 0);
    const Result listOff = ctl(kAdministrator, {"export", "1"});
    const Result listCopy = add(kAdministrator, listOff.out);
    ASSERT_EQ(listCopy.status, 0) << listCopy.err;
    TSchedRecord stored;
    // atoi reads the item number and stops at the trailing newline.
    SchedItemGet(std::atoi(listCopy.out.c_str()), stored);
    EXPECT_FALSE(stored.SIMPLER_EX) << "switched off as in the original";
}

TEST_F(KelvanectlItemsTest, AnAddThatCannotWriteEveryTableLeavesNoItem) {
    // The item writes the schedule table, both required-file lists, an exclude-date list and a
    // restart marker.
    const std::string item = "[ITEM]\nTITLE=Guarded\nCOMMAND=/bin/true\nRSTART_EX=Y\nINFINSTART=Y\n"
                             "[REQUIRED_AND]\n/tmp/a\n[REQUIRED_OR]\n/tmp/b\n[EXCLUDE_DATES]\n2027-01-01\n";
    // The test runs once for each table path, held in turn.
    for (const std::string& held : {ScheduleTablePath(), ReqFilesExistAndPath(), ReqFilesExistORPath(),
                                    DatesToExcludeForRecNoPath(), FilesToPrintPath(), MORParmDTPath()}) {
        SCOPED_TRACE(held);
        Result refused;
        {
            test::LockHolder table(held); // another writer holds it
            // The add runs while the lock is held. The lock is released at the end of the block,
            // before the next path is tried and before the final add.
            refused = add(kAdministrator, item);
        }
        // Any non-zero status counts as the refusal. The checks that follow prove no row, list or
        // marker was left behind.
        EXPECT_NE(refused.status, 0);
        EXPECT_FALSE(SchedItemExists(1)) << "no half-written item";
        EXPECT_TRUE(ReadRequiredFiles(RequiredList::And, 1).empty());
        EXPECT_FALSE(RestartMarkerExists(1));
    }
    const Result added = add(kAdministrator, item);
    ASSERT_EQ(added.status, 0) << added.err;
    // The successful add gets number 1 again, so the failed adds consumed no number.
    EXPECT_EQ(added.out, "1\n") << "the number of a failed add is given out again";
    TSchedRecord stored;
    SchedItemGet(1, stored);
    EXPECT_TRUE(stored.FEXIST_AND && stored.FEXIST_OR && stored.EXCLDTLIST && stored.RSTART_EX);
    EXPECT_EQ(ReadRequiredFiles(RequiredList::Or, 1), std::vector<std::string>{"/tmp/b"});
    EXPECT_TRUE(RestartMarkerExists(1));
}

TEST_F(KelvanectlItemsTest, WhatAddTakesExportWritesBackAndWhatExportCouldNotIsRefused) {
    std::string e64;
    // Each "\xc3\xa9" is two bytes, so 64 of them make 128 bytes.
    for (int i = 0; i < 64; ++i)
        e64 += "\xc3\xa9"; // 128 bytes: the title column exactly
    const std::string message = "[ITEM]\nTITLE=Note\nCOMMAND=MOR-PRECMD-GENERAL-POPUP-MESSAGE\n";
    struct Taken {
        const char* name;
        std::string text;
    };
    const Taken taken[] = {
        {"markup, quotes and comment characters in one-line fields",
         "[ITEM]\nTITLE=<b>x</b> ; \"q\" # h\nCOMMAND=/bin/true\nPARMS=\"-a \\\"b c\\\" \"\n"},
        {"a title that fills its column", "[ITEM]\nTITLE=" + e64 + "\nCOMMAND=/bin/true\n"},
        {"a memo with line ends, backslashes and a C1 character",
         "[ITEM]\nTITLE=Memo\nCOMMAND=/bin/true\nDESC=\"a\\r\\nb\\\\c\u0085d\\te \"\n"},
        {"a plain message with tabs, braces and markup", message + "[POPUP_TEXT]\nTea\tat {five} <i>\\\n"},
        {"a rich message as export writes it", message + "[POPUP_MESSAGE]\n{\\rtf1\\ansi\n\\pard Hello\\par\n}\n"},
    };
    for (const Taken& t : taken) {
        SCOPED_TRACE(t.name);
        const Result first = add(kAdministrator, t.text);
        ASSERT_EQ(first.status, 0) << first.err;
        // Each case adds an item and then a copy, so every accepted case uses two item numbers.
        const Result exported = ctl(kAdministrator, {"export", trimmed(first.out)});
        ASSERT_EQ(exported.status, 0) << exported.err;
        const Result copy = add(kAdministrator, exported.out);
        ASSERT_EQ(copy.status, 0) << copy.err;
        EXPECT_EQ(stable(ctl(kAdministrator, {"export", trimmed(copy.out)}).out), stable(exported.out));
    }

    // Lines that `export` could not write back as they were taken.
    const std::string longParagraph = [] {
        std::string text;
        for (int i = 0; i < 180000; ++i)
            text += "\xc3\xa9"; // each \u233? in rich text: more than a line of an item file holds
        return text;
    }();
    struct Refused {
        const char* name;
        std::string text, message;
    };
    const Refused refused[] = {
        {"a tab in a line of rich text", message + "[POPUP_MESSAGE]\n{\\rtf1\n\\pard a\tb\\par\n}\n",
         "The line on line 6 of section [POPUP_MESSAGE] holds a line break, a tab or another control character, "
         "which it cannot keep"},
        {"a C1 character in a line of rich text", message + "[POPUP_MESSAGE]\n{\\rtf1\n\\pard a\u009bb\\par\n}\n",
         "The line on line 6 of section [POPUP_MESSAGE] holds a line break, a tab or another control character, "
         "which it cannot keep"},
        {"a paragraph too long for a line of rich text", message + "[POPUP_TEXT]\nshort\n" + longParagraph + "\n",
         "The line on line 6 of section [POPUP_TEXT] is too long to be written back as rich text"},
        {"a line of [CLOSE] without a key",
         "[ITEM]\nTITLE=Close\nCOMMAND=MOR-PRECMD-CLOSE-APPLICATIONS\n[CLOSE]\nAPP1_TITLE=x\n; a comment\nnot a key\n",
         "Line 7 of section [CLOSE] is not KEY=value (a comment line begins with ; or #)"},
        {"a title one byte longer than its column", "[ITEM]\nTITLE=" + e64 + "x\nCOMMAND=/bin/true\n",
         "The value of TITLE on line 2 is longer than the 128 bytes its column holds"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        const Result result = add(kAdministrator, r.text);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "kelvanectl: " + r.message + "\n");
    }
    // The five accepted cases used items 1 to 10. Item 11 must be absent, because no refused add
    // stored anything.
    EXPECT_FALSE(SchedItemExists(2 * static_cast<int>(std::size(taken)) + 1)) << "nothing refused was stored";
}
