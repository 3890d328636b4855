// Users: stored passwords, logins, access tests and the maintenance rules.
#include "AppFixture.h"
#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "users/Login.h"
#include "users/Passwords.h"
#include "users/UserMaintenance.h"
#include "users/UserRights.h"

using namespace kelvane;

// The fixture's folder already holds Administrator: after carol is added in MaintenanceRules,
// ListUsers counts two users with Administrator first.
class UsersTest : public test::AppFolderTest {
protected:
    // A user row as an older installation delivered it: the password in plain text.
    void addPlainUser(const std::string& id, const std::string& password) {
        // appendRow writes the password as given, unhashed, and sets only LVL_AI_A to "T", so the
        // login code meets the older plain form.
        appendRow(UserIdsPath(), {{"USER_NAME", id}, {"PWD", password}, {"LVL_AI_A", "T"}});
    }
};

TEST_F(UsersTest, PasswordsAreStoredAsHashesOfTheirFirst15Characters) {
    // "correct horse b" is the first 15 characters: 7 letters, a blank, 5 letters, a blank and 1
    // letter. Only that key matches the hash, longer input is refused, and letter case counts.
    const std::string hash = HashPassword("correct horse battery staple");
    EXPECT_TRUE(IsPasswordHash(hash));
    EXPECT_EQ(hash.find("correct"), std::string::npos);
    EXPECT_TRUE(PasswordMatches(hash, "correct horse b"));
    EXPECT_FALSE(PasswordMatches(hash, "correct horse battery staple")) << "only the first 15 characters are accepted";
    EXPECT_FALSE(PasswordMatches(hash, "Correct horse b"));
    // An empty password has an empty hash, and an empty hash matches only an empty password.
    EXPECT_EQ(HashPassword(""), "");
    EXPECT_TRUE(PasswordMatches("", ""));
    EXPECT_FALSE(PasswordMatches("", "anything"));
    // Each ä, ö and ü takes two bytes in UTF-8, so the 15 characters kept are 30 bytes. The three
    // trailing ASCII letters are dropped.
    EXPECT_EQ(PasswordKey("äöüäöüäöüäöüäöüxyz"), "äöüäöüäöüäöüäöü") << "characters, not bytes";
}

TEST_F(UsersTest, LoginsFollowTheLoginDialogsRules) {
    // "a twenty charac" is the first 15 of these 20 characters, as the cases below use.
    addPlainUser("plain", "a twenty character p"); // 20 characters, stored in the clear
    addPlainUser("daemon", "PW-DAEMONX");
    ASSERT_FALSE(AddUser("alice", "s3cret", NewUserRights()));
    struct Case {
        const char *user, *password;
        bool valid;
    };
    for (const Case& c : {Case{"Administrator", "", true}, Case{"Administrator", "x", false},
                          Case{"alice", "s3cret", true}, Case{"alice", "S3cret", false}, Case{"alice", "", false},
                          Case{"nobody", "", false}, Case{"daemon", "PW-DAEMONX", false},
                          Case{"plain", "a twenty character p", false}, Case{"plain", "a twenty charac", true}}) {
        SCOPED_TRACE(std::string(c.user) + "/" + c.password);
        // "before" is a marker: CheckLogin must leave the passed user as it was when it refuses.
        TCurrentUser user{"before", "", {}};
        EXPECT_EQ(CheckLogin(c.user, c.password, user), c.valid);
        EXPECT_EQ(user.userId, c.valid ? c.user : "before") << "a failed login changes nothing";
    }
    // The successful login of "plain" rewrote its row. The second login below shows the password
    // is now kept as a hash.
    const std::string users = test::readText(UserIdsPath());
    EXPECT_EQ(users.find("a twenty"), std::string::npos)
        << "a plain password is replaced by its hash at its first login";
    TCurrentUser plain;
    EXPECT_TRUE(CheckLogin("plain", "a twenty charac", plain));
    EXPECT_TRUE(IsPasswordHash(plain.password));
    // The rights come from the appended row, where only LVL_AI_A was set.
    EXPECT_TRUE(plain.rights[LVL_AI_A]);
    EXPECT_FALSE(plain.rights[LVL_AI_D]);
}

TEST_F(UsersTest, AccessTestsCompareTheAuthorExactly) {
    // bob holds just LVL_AI_D and LVL_OU_T. The author is compared case-sensitively, so "Bob" and
    // an empty author count as other users and fall under the other-user rights.
    TCurrentUser user{"bob", "", {}};
    user.rights[LVL_AI_D] = true;
    user.rights[LVL_OU_T] = true;
    struct Case {
        ItemCommand command;
        const char* author;
        const char* refusal; // nullptr when allowed
    };
    for (const Case& c : {
             Case{ItemCommand::Delete, "bob", nullptr},
             Case{ItemCommand::Test, "bob",
                  "Your current access rights do not permit you to test scheduled items you created"},
             Case{ItemCommand::Delete, "Bob",
                  "Your current access rights do not permit you to delete scheduled items created by other user ids"},
             Case{ItemCommand::Test, "Bob", nullptr},
             Case{ItemCommand::Delete, "",
                  "Your current access rights do not permit you to delete scheduled items created by other user ids"},
             Case{ItemCommand::ViewEdit, "bob",
                  "Your current access rights do not permit you view records you created"},
             Case{ItemCommand::ViewEdit, "eve",
                  "Your current access rightrs do not permit you to view records created by other user ids"},
             Case{ItemCommand::ViewLogs, "bob",
                  "Your current access rights do not permit you view run logs for items you scheduled."},
             Case{ItemCommand::ViewLogs, "eve",
                  "Your current access rightrs do not permit you to view run logs created by other user ids"},
             Case{ItemCommand::Add, "", "Your current access rights do not permit you add schedule items."},
         }) {
        // AccessRefusal returns the refusal text, or nothing when the command is allowed.
        auto refusal = AccessRefusal(user, c.command, c.author);
        EXPECT_EQ(refusal.value_or("allowed"), c.refusal ? c.refusal : "allowed") << c.author;
    }
    user.rights[LVL_AI_A] = true;
    // With a true flag and an empty author the answer follows LVL_AI_ED alone. That right is unset
    // here, so both sides are false.
    EXPECT_TRUE(MayEditItem(TCurrentUser{"bob", "", user.rights}, true, "") == user.rights[LVL_AI_ED])
        << "a new item needs the own-item edit right";
    // With these rights MayViewSummary allows bob's own items and refuses eve's.
    EXPECT_TRUE(MayViewSummary(user, "bob"));
    EXPECT_FALSE(MayViewSummary(user, "eve"));
}

TEST_F(UsersTest, MaintenanceRules) {
    // The first AddUser of carol succeeds; a second with the same id is refused with the duplicate
    // text.
    EXPECT_FALSE(AddUser("carol", "", NewUserRights()));
    EXPECT_EQ(AddUser("carol", "", NewUserRights()).value_or(""),
              "User ID already exists.  Choose a different value for User Id.");
    EXPECT_EQ(ListUsers().size(), 2u);

    Rights r = NewUserRights();
    // NewUserRights sets eight rights, LVL_OU_VS among them.
    EXPECT_EQ(std::count(r.begin(), r.end(), true), 8);
    EXPECT_TRUE(r[LVL_OU_VS]);
    r[LVL_AI_VD] = false;
    // ApplyRightRules takes the right just changed and adjusts its partner, the same pairs the
    // maintenance dialog's boxes keep.
    ApplyRightRules(r, LVL_AI_VD);
    EXPECT_FALSE(r[LVL_AI_ED]) << "clearing View Details clears Edit Details";
    r[LVL_OU_ED] = true;
    ApplyRightRules(r, LVL_OU_ED);
    EXPECT_TRUE(r[LVL_OU_VD]) << "setting Edit Details sets View Details";

    Rights none{};
    // Saving the Administrator with no rights still leaves all RightCount rights set; only the new
    // password is taken.
    EXPECT_TRUE(SaveUser("Administrator", std::string("newpass"), none));
    const UserEntry admin = ListUsers().front();
    EXPECT_EQ(std::count(admin.rights.begin(), admin.rights.end(), true), RightCount)
        << "Administrator keeps its rights";
    TCurrentUser login;
    EXPECT_TRUE(CheckLogin("Administrator", "newpass", login)) << "but its password can change";

    EXPECT_EQ(DeleteUser("Administrator").value_or(""), "The Administrator id can not be deleted.");
    // carol gets an item in the schedule table. Deleting her removes the user but leaves that row.
    insertItem(makeItem(1, "Carol's", "carol"));
    EXPECT_FALSE(DeleteUser("carol"));
    EXPECT_FALSE(UserExists("carol"));
    EXPECT_EQ(countRows(ScheduleTablePath(), 1), 1u) << "her items stay";
    // The question separates its parts with pairs of "\r".
    EXPECT_EQ(UserDeletionQuestion("carol"),
              "You have requested to delete the the following user id: \r\rcarol\r\rIs this correct?");
}

TEST_F(UsersTest, UserIdsAreRefusedWhenTheyWouldNotBeStoredAsTyped) {
    struct Case {
        std::string id;
        const char* problem; // nullptr: taken
    };
    // Ж takes two bytes in UTF-8, so 30 of them are 30 characters but 60 bytes. That is under the
    // 35-character limit but over the 50-byte field.
    const std::string cyrillic30 = [] {
        std::string s;
        for (int i = 0; i < 30; ++i)
            s += "\xD0\x96"; // Ж: two bytes
        return s;
    }();
    for (const Case& c : {
             Case{"dave", nullptr},
             Case{std::string(35, 'x'), nullptr},
             Case{std::string(36, 'x'), "A user id can hold at most 35 characters."},
             Case{" dave", "A user id can not begin or end with a blank."},
             Case{"dave ", "A user id can not begin or end with a blank."},
             Case{"da\nve", "A user id can not hold control characters."},
             Case{"", "A user id can not be empty."},
             Case{cyrillic30,
                  "This user id is too long: its letters take more than the 50 bytes a user id is stored in."},
             Case{cyrillic30.substr(0, 50), nullptr},
         }) {
        SCOPED_TRACE(c.id);
        const auto problem = UserIdProblem(c.id);
        // A case with no expected problem must return nothing. On failure the streamed *problem
        // shows the text that came back.
        if (c.problem)
            EXPECT_EQ(problem.value_or("taken"), c.problem);
        else
            EXPECT_FALSE(problem) << *problem;
    }
    // substr(0, 50) counts bytes and cuts between whole two-byte letters: 25 letters, exactly 50
    // bytes. The id is accepted and stored as typed.
    ASSERT_FALSE(AddUser(cyrillic30.substr(0, 50), "", NewUserRights()));
    TCurrentUser login;
    EXPECT_TRUE(CheckLogin(cyrillic30.substr(0, 50), "", login)) << "stored as typed, so it logs in";
}
