// Files written beside their target are made exclusively, never through a link planted under their name;
// the runtime folder is one no other user can prepare; failures say what failed, a full disk as such.
#include "AppFixture.h"
#include "AppPaths.h"
#include "InstanceChannel.h"
#include "Processes.h"
#include "RuntimeDir.h"
#include "dbf/FileIo.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

// Lists the names directly in folder so a test can check that no stray file is left.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// lstat reports a symlink's own mode, not its target's. The mask keeps the permission, setuid,
// setgid and sticky bits, and a path that does not exist gives 0.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

class PrivateFilesTest : public test::AppFolderTest {};

TEST_F(PrivateFilesTest, ALinkPlantedAtATemporaryNameIsNeverWrittenThrough) {
    // planted is where a symlink to the victim file goes before the write; written is the file the
    // write must leave behind.
    struct Case {
        const char* name;
        std::string planted, written; // where the link is planted, beside the target; the file written
        std::function<void()> write;
        std::string expected;
    };
    const std::string folder = m_dir.file("out");
    const std::string target = folder + "/report.txt";
    const std::string source = m_dir.file("source.bin");
    test::writeText(source, "copied");
    // writeDurable writes the named path itself, so its link sits at that very name. For the two
    // whole-file writers the link goes at target + ".kvtmp" beside the target, and the file
    // checked is the target.
    const Case cases[] = {
        {"a staged table file", target + ".kvtx", target + ".kvtx",
         [&] { dbf::writeDurable(target + ".kvtx", "new", 0640); }, "new"},
        {"a file replaced whole", target + ".kvtmp", target, [&] { dbf::writeFileAtomically(target, "new", 0640); },
         "new"},
        {"a copy replacing a file", target + ".kvtmp", target, [&] { dbf::copyFileAtomically(source, target, 0640); },
         "copied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder and a fresh victim, so a link or file from the
        // case before cannot affect it.
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string victim = m_dir.file("victim.txt");
        test::writeText(victim, "untouched");
        fs::create_symlink(victim, c.planted);

        // The write must succeed despite the link and leave a regular file at the written path,
        // with the victim's text untouched.
        ASSERT_NO_THROW(c.write());
        EXPECT_EQ(test::readText(victim), "untouched") << "the link's target is never written";
        EXPECT_FALSE(fs::is_symlink(c.written));
        EXPECT_EQ(test::readText(c.written), c.expected);
        // The mode passed in, 0640, must be the file's exact mode.
        EXPECT_EQ(modeOf(c.written), 0640u);
        // No staging file with ".kvtmp-" in its name may remain after a write.
        for (const auto& name : namesIn(folder))
            EXPECT_EQ(name.find(".kvtmp-"), std::string::npos) << "left behind: " << name;
    }
}

TEST_F(PrivateFilesTest, AnExportBesideAPlantedLinkLeavesTheLinksTargetAlone) {
    const std::string file = m_dir.file("list.txt");
    const std::string victim = m_dir.file("victim.txt");
    test::writeText(victim, "untouched");
    fs::create_symlink(victim, file + ".kvtmp");
    const std::string log = m_dir.file("ctl.log");
    // Runs the built control program as its own process to export the list as text into file, with
    // a link already planted at file + ".kvtmp". The log is printed if the exit code is not 0.
    test::Child ctl = test::spawn({test::binDir() + "/kelvanectl", "--appdir", m_app, "--user", "Administrator",
                                   "export-list", "--format", "txt", file},
                                  {}, log);
    ASSERT_EQ(ctl.wait(60000), 0) << test::readText(log);
    EXPECT_EQ(test::readText(victim), "untouched");
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST(FailureReason, NamesAFullDiskAndKeepsEveryOtherMessage) {
    struct Case {
        const char* name;
        std::function<void()> thrower;
        std::string reason, saveMessage;
    };
    // failureReason turns ENOSPC and EDQUOT into disk-full and quota reasons naming the folder of
    // the failing path; for example, "/a/b/t.dbf" gives "(/a/b)". A filesystem_error's error code
    // is read the same way. Other errors keep their own text, and an empty message becomes "an
    // unknown error". saveFailureMessage puts "The item could not be saved: " before the reason,
    // except for a LockedError, which becomes "Record already in use!".
    const Case cases[] = {
        {"no room left", [] { throw dbf::EngineError("Cannot write /a/b/t.dbf: No space", ENOSPC, "/a/b/t.dbf"); },
         "the disk is full (/a/b)", "The item could not be saved: the disk is full (/a/b)"},
        {"the quota used up", [] { throw dbf::EngineError("Cannot write /q/t.dbf", EDQUOT, "/q/t.dbf"); },
         "the disk quota is used up (/q)", "The item could not be saved: the disk quota is used up (/q)"},
        {"an input/output error",
         [] { throw dbf::EngineError("Cannot write /a/t.dbf: Input/output error", EIO, "/a/t.dbf"); },
         "Cannot write /a/t.dbf: Input/output error",
         "The item could not be saved: Cannot write /a/t.dbf: Input/output error"},
        {"a table held by another program", [] { throw dbf::LockedError("Table is locked by another program: /t"); },
         "Table is locked by another program: /t", "Record already in use!"},
        {"a file system call",
         [] {
             throw fs::filesystem_error("copy", fs::path("/c/d/f"),
                                        std::make_error_code(std::errc::no_space_on_device));
         },
         "the disk is full (/c/d)", "The item could not be saved: the disk is full (/c/d)"},
        {"an error without a message", [] { throw std::runtime_error(""); }, "an unknown error",
         "The item could not be saved: an unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.thrower();
            // Fails the case if the thrower returns instead of throwing.
            FAIL();
        } catch (const std::exception& e) {
            EXPECT_EQ(dbf::failureReason(e), c.reason);
            EXPECT_EQ(dbf::saveFailureMessage("The item", e), c.saveMessage);
        }
    }
}

TEST_F(PrivateFilesTest, WithoutASessionRuntimeFolderTheFolderIsInTheUsersOwnCache) {
    const std::string home = m_dir.file("home");
    fs::create_directories(home);
    const std::string shared = m_dir.file("shared");
    // chmod follows mkdir because the umask can strip bits from the mode given to mkdir, and this
    // folder must end up writable by everyone.
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    ::chmod(shared.c_str(), 0777);
    test::ScopedVariable homeEnv("HOME", home.c_str());
    // The first pass runs without XDG_RUNTIME_DIR. The second names the world-writable folder,
    // which must be passed over just as a missing one is.
    for (const char* xdg : {static_cast<const char*>(nullptr), shared.c_str()}) {
        SCOPED_TRACE(xdg ? "XDG_RUNTIME_DIR open to everyone" : "no XDG_RUNTIME_DIR");
        test::ScopedVariable xdgEnv("XDG_RUNTIME_DIR", xdg);
        const std::string dir = runtimeDirFor(m_app);
        // rfind at position 0 checks a prefix: the folder must lie under HOME's .cache, with more
        // text after the fixed prefix.
        EXPECT_EQ(dir.rfind(home + "/.cache/kelvane/run/kelvane-", 0), 0u) << dir;
        // Every level from the cache folder down must be mode 0700, so only the owner can enter
        // it.
        for (const std::string& folder : {home + "/.cache/kelvane", home + "/.cache/kelvane/run", dir})
            EXPECT_EQ(modeOf(folder), 0700u) << folder;
        EXPECT_TRUE(namesIn(shared).empty()) << "nothing is made in a folder others may write to";
    }
}

TEST_F(PrivateFilesTest, ARuntimeFolderInTheCacheThatIsNotTheUsersIsRefused) {
    // Giving a folder to another user needs root, so the test is skipped otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    const std::string home = m_dir.file("home");
    fs::create_directories(home + "/.cache/kelvane/run");
    test::ScopedVariable homeEnv("HOME", home.c_str());
    test::ScopedVariable xdgEnv("XDG_RUNTIME_DIR", nullptr);
    ASSERT_EQ(::chown((home + "/.cache/kelvane/run").c_str(), 65534, 65534), 0);
    // Once the run folder belongs to another user, runtimeDirFor must throw, and its message must
    // say the folder does not belong to this user, instead of using it.
    try {
        runtimeDirFor(m_app);
        FAIL() << "a folder of another user was taken";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("does not belong to this user"), std::string::npos) << e.what();
    }
}
