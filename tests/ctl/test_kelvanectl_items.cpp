// kelvanectl add, edit and export.
#include "AppFixture.h"
#include "AppPaths.h"
#include "CtlFrame.h"
#include "editor/RequiredFiles.h"
#include "editor/RestartSettings.h"
#include "store/SchedItemInfo.h"
#include "users/UserMaintenance.h"

#include <cstdlib>
#include <sstream>

using namespace kelvane;

class KelvanectlItemsTest : public test::AppFolderTest {
protected:
    struct Result {
        int status;
        std::string out, err;
    };
    Result ctl(const std::string& user, std::vector<std::string> args) {
        args.insert(args.begin(), {"--appdir", m_app, "--user", user});
        std::ostringstream out, err;
        const int status = ctl::runCtl(args, out, err);
        setAppDir(m_app);
        return {status, out.str(), err.str()};
    }
    Result add(const std::string& user, const std::string& text) {
        test::writeText(m_dir.file("item.ini"), text);
        return ctl(user, {"add", m_dir.file("item.ini")});
    }
    // The export without the lines a save sets anew.
    static std::string stable(const std::string& exported) {
        std::istringstream in(exported);
        std::string line, out;
        while (std::getline(in, line))
            if (line.rfind("REC_NO=", 0) != 0 && line.rfind("REV_NO=", 0) != 0 && line.rfind("AUTH_DT=", 0) != 0)
                out += line + "\n";
        return out;
    }
};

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
    EXPECT_NE(exported.out.find("PARMS=a  b\n"), std::string::npos) << "kept as typed";
    EXPECT_NE(exported.out.find("GDSMINUTES=30\n"), std::string::npos) << "a key no window sets is stored";
    const Result copy = add(kAdministrator, exported.out);
    ASSERT_EQ(copy.status, 0) << copy.err;
    EXPECT_EQ(copy.out, "2\n");
    EXPECT_EQ(stable(ctl(kAdministrator, {"export", "2"}).out), stable(exported.out));
    EXPECT_EQ(ctl(kAdministrator, {"next-run", "2", "--at", "2026-12-14 10:00:10"}).out,
              "12/14/2026 10:07 am\t2026-12-14 10:07:00\n");
}

TEST_F(KelvanectlItemsTest, EditChangesOnlyTheKeysGiven) {
    ASSERT_EQ(add(kAdministrator, "[ITEM]\nTITLE=Report\nCOMMAND=/bin/true\nO_DAY_TM=07:15\n").status, 0);
    TSchedRecord before;
    SchedItemGet(1, before);
    test::writeText(m_dir.file("change.ini"), "[ITEM]\nTITLE=Morning report\n");
    const Result edited = ctl(kAdministrator, {"edit", "1", m_dir.file("change.ini")});
    ASSERT_EQ(edited.status, 0) << edited.err;
    TSchedRecord after;
    SchedItemGet(1, after);
    EXPECT_EQ(after.TITLE, "Morning report");
    EXPECT_EQ(after.REV_NO, before.REV_NO + 1);
    EXPECT_EQ(after.O_DAY_TM, before.O_DAY_TM);
    after.TITLE = before.TITLE;
    after.REV_NO = before.REV_NO;
    after.AUTH_DT = before.AUTH_DT;
    EXPECT_EQ(after, before);
}

TEST_F(KelvanectlItemsTest, OwnershipAndRights) {
    Rights rights = NewUserRights();
    rights[LVL_OU_VD] = rights[LVL_OU_ED] = true;
    ASSERT_FALSE(AddUser("bob", "", rights));
    ASSERT_FALSE(AddUser("carol", "", Rights{}));
    ASSERT_EQ(add(kAdministrator, "[ITEM]\nTITLE=Admin's\nCOMMAND=/bin/true\n").status, 0);
    test::writeText(m_dir.file("change.ini"), "[ITEM]\nTITLE=Bob was here\n");
    const Result bobEdits = ctl("bob", {"edit", "1", m_dir.file("change.ini")});
    EXPECT_EQ(bobEdits.status, 1);
    EXPECT_EQ(bobEdits.err, "kelvanectl: Your user id, bob, does not have proper authority to modify this scheduled "
                            "task.  Only the owner of user id Administrator may modify this scheduled task.\n");
    EXPECT_EQ(ctl("carol", {"add", m_dir.file("change.ini")}).err,
              "kelvanectl: Your current access rights do not permit you add schedule items.\n");
    EXPECT_EQ(ctl("carol", {"export", "1"}).err,
              "kelvanectl: Your current access rightrs do not permit you to view records created by other user ids\n");
    const Result bobAdds = add("bob", "[ITEM]\nTITLE=Bob's\nCOMMAND=/bin/true\nAUTHOR=Administrator\n");
    EXPECT_EQ(bobAdds.status, 1) << "an item for somebody else is refused like any other user's item";
    EXPECT_EQ(add("bob", "[ITEM]\nTITLE=Bob's\nCOMMAND=/bin/true\n").out, "2\n");
    TSchedRecord bobs;
    SchedItemGet(2, bobs);
    EXPECT_EQ(bobs.AUTHOR, "bob");
    const Result unknown = add(kAdministrator, "[ITEM]\nTITEL=typo\n");
    EXPECT_EQ(unknown.err, "kelvanectl: Unknown key TITEL on line 2\n");
    EXPECT_FALSE(SchedItemExists(3));
}

TEST_F(KelvanectlItemsTest, RestartFieldsKeepTheirMarkerAndEndRestartsEndsThem) {
    ASSERT_EQ(add(kAdministrator, "[ITEM]\nTITLE=Poll\nCOMMAND=/bin/true\nRSTART_EX=Y\nRESTARTS=3\n").status, 0);
    EXPECT_TRUE(RestartMarkerExists(1));
    const Result ended = ctl(kAdministrator, {"end-restarts", "1"});
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_EQ(ended.out, "Restart actions are now cancelled for the scheduled item.\n");
    EXPECT_FALSE(RestartMarkerExists(1));
    TSchedRecord r;
    SchedItemGet(1, r);
    EXPECT_FALSE(r.RSTART_EX);
    EXPECT_EQ(r.RESTARTS, 0);
    EXPECT_EQ(ctl(kAdministrator, {"end-restarts", "1"}).status, 1) << "nothing left to end";

    test::writeText(m_dir.file("on.ini"), "[ITEM]\nRSTART_EX=Y\nINFINSTART=Y\n");
    ASSERT_EQ(ctl(kAdministrator, {"edit", "1", m_dir.file("on.ini")}).status, 0);
    EXPECT_TRUE(RestartMarkerExists(1));
    test::writeText(m_dir.file("off.ini"), "[ITEM]\nRSTART_EX=N\n");
    ASSERT_EQ(ctl(kAdministrator, {"edit", "1", m_dir.file("off.ini")}).status, 0);
    EXPECT_FALSE(RestartMarkerExists(1));
}

TEST_F(KelvanectlItemsTest, RequiredFileListsTravelWithTheItem) {
    using Paths = std::vector<std::string>;
    const Result first = add(kAdministrator, "[ITEM]\nTITLE=Needs files\nCOMMAND=/bin/true\nDEL_OR_F=Y\n"
                                             "[REQUIRED_AND]\n/data/in.csv\n\n  /data/lead blank.txt\n"
                                             "[REQUIRED_OR]\r\n/a;b\r\n/c=d\r\n");
    ASSERT_EQ(first.status, 0) << first.err;
    TSchedRecord stored;
    SchedItemGet(1, stored);
    EXPECT_TRUE(stored.FEXIST_AND && stored.FEXIST_OR && stored.PREC_EXIST) << "the row follows the lists";
    EXPECT_TRUE(stored.DEL_OR_F);
    EXPECT_EQ(ReadRequiredFiles(RequiredList::And, 1), (Paths{"/data/in.csv", "  /data/lead blank.txt"}));
    EXPECT_EQ(ReadRequiredFiles(RequiredList::Or, 1), (Paths{"/a;b", "/c=d"}));

    const Result exported = ctl(kAdministrator, {"export", "1"});
    ASSERT_EQ(exported.status, 0) << exported.err;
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
    const Result edited = ctl(kAdministrator, {"edit", "2", m_dir.file("change.ini")});
    ASSERT_EQ(edited.status, 0) << edited.err;
    SchedItemGet(2, stored);
    EXPECT_TRUE(stored.FEXIST_AND);
    EXPECT_FALSE(stored.FEXIST_OR);
    EXPECT_EQ(ReadRequiredFiles(RequiredList::And, 2).size(), 2u);
    EXPECT_TRUE(ReadRequiredFiles(RequiredList::Or, 2).empty());
    EXPECT_EQ(ctl(kAdministrator, {"export", "2"}).out.find("[REQUIRED_OR]"), std::string::npos);

    const Result bad = add(kAdministrator, "[ITEM]\nTITLE=Bad\nCOMMAND=/bin/true\n[REQUIRED_OR]\n/ok\n/tab\there\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "kelvanectl: The path on line 6 of section [REQUIRED_OR] holds a line break, a tab or another "
                       "control character, which a path of this list cannot keep\n");
    EXPECT_FALSE(SchedItemExists(3));
    EXPECT_TRUE(ReadRequiredFiles(RequiredList::Or, 3).empty());
}
