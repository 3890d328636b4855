// The documentation list without its window: which documents an application folder has, where they are
// looked for, and what opening one comes to.
#include "InstallTemplates.h"
#include "Processes.h"
#include "TestSupport.h"
#include "shell/Documentation.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

constexpr const char* kHelpWithTutorial =
    "<h2 id=\"Contents\">Contents</h2>\n<h2 id=\"Tutorial\">Getting started</h2>\n";
constexpr const char* kHelpBeforeTutorial = "<h2 id=\"Contents\">Contents</h2>\n<h2 id=\"Tutorials\">x</h2>\n";

// Each test gets a fresh temporary folder holding an empty app/Help folder. The installed manual
// page path points at man1 inside that same folder, so the installed page stays absent unless a
// test puts it there.
class DocumentationTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_app = m_dir.file("app");
        fs::create_directories(m_app + "/Help");
        m_installed = m_dir.file("man1/kelvanectl.1.gz");
        // The opener from the environment is kept before any test sets its own, so TearDown can
        // put it back.
        if (const char* opener = std::getenv("KELVANE_OPEN_COMMAND"))
            m_opener = opener;
    }
    // KELVANE_OPEN_COMMAND is restored as found, or unset when it was absent or empty, and the
    // recorder log variable is always dropped, so one test's recorder never reaches the next test.
    void TearDown() override {
        if (m_opener.empty())
            ::unsetenv("KELVANE_OPEN_COMMAND");
        else
            ::setenv("KELVANE_OPEN_COMMAND", m_opener.c_str(), 1);
        ::unsetenv("KELVANE_RECORDER_LOG");
    }
    // Parent folders are made first, so a path several folders deep works in one call. The default
    // text only matters where a test needs the file to exist.
    void put(const std::string& path, const std::string& text = "x") {
        fs::create_directories(fs::path(path).parent_path());
        test::writeText(path, text);
    }
    // Each call reads the folders again, so a file put after one call shows up in the next.
    std::vector<Document> list() { return AvailableDocumentation(m_app, m_installed); }

    test::TempDir m_dir;
    std::string m_app;
    std::string m_installed;
    std::string m_opener; // the environment's, put back after each test
};

} // namespace

// The list always has four rows in a fixed order, even when no file exists. The help and tutorial
// rows name the same file and differ only in topic.
TEST_F(DocumentationTest, EveryDocumentIsListedAndMissingOnesAreMarked) {
    const auto empty = list();
    // This is an ASSERT, not an EXPECT, because the loop below reads four rows and must not run
    // past a shorter list.
    ASSERT_EQ(empty.size(), 4u);
    const DocumentKind kinds[] = {DocumentKind::HelpPage, DocumentKind::Tutorial, DocumentKind::ManualPage,
                                  DocumentKind::Readme};
    const char* titles[] = {"Kelvane Help", "Getting Started Tutorial", "kelvanectl Manual Page", "README"};
    const std::string paths[] = {m_app + "/Help/kelvane.html", m_app + "/Help/kelvane.html",
                                 m_app + "/Help/kelvanectl.1", m_app + "/README.md"};
    const char* topics[] = {"Contents", "Tutorial", "", ""};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(empty[i].kind, kinds[i]) << i;
        EXPECT_EQ(empty[i].title, titles[i]);
        EXPECT_EQ(empty[i].path, paths[i]);
        EXPECT_EQ(empty[i].topic, topics[i]);
        EXPECT_FALSE(empty[i].description.empty());
        EXPECT_FALSE(empty[i].present) << titles[i];
        EXPECT_STREQ(DocumentStatus(empty[i]), "Missing");
    }

    // These three files make all four rows Available. The help page holds the tutorial id, and the
    // manual page counted is the folder copy, since nothing was put at the installed path.
    put(m_app + "/Help/kelvane.html", kHelpWithTutorial);
    put(m_app + "/Help/kelvanectl.1");
    put(m_app + "/README.md");
    for (const Document& d : list()) {
        EXPECT_TRUE(d.present) << d.title;
        EXPECT_STREQ(DocumentStatus(d), "Available");
    }
}

TEST_F(DocumentationTest, WhereTheManualPageAndTheReadmeAreLookedFor) {
    // Each case gives the files that exist, the path expected for the manual page row and the
    // README row, and a piece of the manual page's description.
    struct Case {
        const char* name;
        std::vector<std::string> files; // relative to the temporary folder
        std::string manualPage, readme; // relative to the temporary folder
        bool manualPresent, readmePresent;
        const char* inATerminal;
    };
    // With no files, both rows fall back to the folder's paths, and the terminal hint is "man -l"
    // on the copy. An installed gzipped page wins over the copy and is named "man kelvanectl".
    // README.md wins over README when both exist. A folder named README does not count as a
    // README.
    const Case cases[] = {
        {"nothing", {}, "app/Help/kelvanectl.1", "app/README.md", false, false, "man -l "},
        {"folder copies",
         {"app/Help/kelvanectl.1", "app/README"},
         "app/Help/kelvanectl.1",
         "app/README",
         true,
         true,
         "man -l "},
        {"installed page first, README.md first",
         {"man1/kelvanectl.1.gz", "app/Help/kelvanectl.1", "app/README", "app/README.md"},
         "man1/kelvanectl.1.gz",
         "app/README.md",
         true,
         true,
         "man kelvanectl"},
        {"a folder named README is no file",
         {"app/README/x"},
         "app/Help/kelvanectl.1",
         "app/README.md",
         false,
         false,
         "man -l "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so every file a case might leave behind is removed before
        // the next case puts its own.
        fs::remove_all(m_dir.file("man1"));
        for (const char* leftover : {"Help/kelvanectl.1", "README", "README.md"})
            fs::remove_all(m_app + "/" + leftover);
        for (const auto& file : c.files)
            put(m_dir.file(file));
        const auto documents = list();
        // Index 2 is the manual page row and index 3 the README row, following the fixed order
        // checked in the first test.
        EXPECT_EQ(documents[2].path, m_dir.file(c.manualPage));
        EXPECT_EQ(documents[2].present, c.manualPresent);
        EXPECT_NE(documents[2].description.find(c.inATerminal), std::string::npos) << documents[2].description;
        EXPECT_EQ(documents[3].path, m_dir.file(c.readme));
        EXPECT_EQ(documents[3].present, c.readmePresent);
    }
}

TEST_F(DocumentationTest, AHelpPageOlderThanTheTutorialHasNoTutorial) {
    put(m_app + "/Help/kelvane.html", kHelpBeforeTutorial);
    EXPECT_TRUE(list()[0].present);
    // TutorialDocument builds the tutorial row alone. It is absent here even though the help file
    // exists, because the file has no "Tutorial" id.
    const Document tutorial = TutorialDocument(m_app);
    EXPECT_FALSE(tutorial.present);
    EXPECT_EQ(MissingDocumentMessage(tutorial),
              "The help file " + m_app +
                  "/Help/kelvane.html has no tutorial: it was installed by an earlier version of Kelvane, and an "
                  "installation never replaces an existing help file.\nDelete it and run \"kelvanectl init " +
                  m_app + "\" to install the current one.");
    // Opening a missing tutorial does not start the help window; it gives back the Missing kind
    // with the same text MissingDocumentMessage returns.
    const DocumentOpening opening = OpenDocument(tutorial);
    EXPECT_EQ(opening.kind, DocumentOpening::Missing);
    EXPECT_EQ(opening.message, MissingDocumentMessage(tutorial));

    // The same Document, still marked absent, now gets a different message. The text depends on
    // the files at the time of the call, not only on the stored flag.
    fs::remove(m_app + "/Help/kelvane.html");
    EXPECT_EQ(MissingDocumentMessage(tutorial), "The tutorial is part of the help file " + m_app +
                                                    "/Help/kelvane.html, which is missing.\nRun \"kelvanectl init " +
                                                    m_app + "\" to install it again.");
}

// No files exist, so each row's message is the one for a missing document. Each message names the
// folder and a way to get the document back.
TEST_F(DocumentationTest, MissingDocumentsSayHowToGetThemBack) {
    const auto documents = list();
    EXPECT_EQ(MissingDocumentMessage(documents[0]), "The help file " + m_app +
                                                        "/Help/kelvane.html is missing.\nRun \"kelvanectl init " +
                                                        m_app + "\" to install it again.");
    EXPECT_EQ(MissingDocumentMessage(documents[2]),
              "The manual page of kelvanectl is not installed.\nInstall the Kelvane package, or copy "
              "docs/kelvanectl.1 of the Kelvane sources to " +
                  m_app + "/Help/kelvanectl.1.");
    EXPECT_EQ(MissingDocumentMessage(documents[3]), "There is no README beside the programs in " + m_app + ".");
}

// OpenDocument starts the program named in KELVANE_OPEN_COMMAND for documents it does not show
// itself. record-command writes each call to the log named by KELVANE_RECORDER_LOG, in the form
// expected below.
TEST_F(DocumentationTest, OpeningLooksAtTheFileAgain) {
    const std::string log = m_dir.file("opened.log");
    ::setenv("KELVANE_OPEN_COMMAND", (test::toolsDir() + "/record-command").c_str(), 1);
    ::setenv("KELVANE_RECORDER_LOG", log.c_str(), 1);
    put(m_app + "/Help/kelvane.html", kHelpWithTutorial);
    put(m_app + "/README.md");
    const auto documents = list(); // the manual page is missing here

    // The help and tutorial rows open in the help window at their topics and start no program, so
    // the log's only line is the manual page's.
    const DocumentOpening help = OpenDocument(documents[0]);
    EXPECT_EQ(help.kind, DocumentOpening::HelpWindow);
    EXPECT_EQ(help.topic, "Contents");
    const DocumentOpening tutorial = OpenDocument(documents[1]);
    EXPECT_EQ(tutorial.kind, DocumentOpening::HelpWindow);
    EXPECT_EQ(tutorial.topic, "Tutorial");

    // The Document was listed as missing, but opening checks the disk again, finds the file and
    // hands it to the opener.
    put(m_app + "/Help/kelvanectl.1"); // came after the list was made
    EXPECT_EQ(OpenDocument(documents[2]).kind, DocumentOpening::OwnProgram);
    // The opener runs as a separate process, so the test waits up to 5000 ms first for the log to
    // exist and then for its complete line.
    ASSERT_TRUE(test::waitUntil([&] { return fs::exists(log); }, 5000));
    EXPECT_TRUE(test::waitUntil(
        [&] { return test::readText(log) == "record-command [" + m_app + "/Help/kelvanectl.1]\n"; }, 5000))
        << test::readText(log);

    // This is the reverse case: the README was listed as present but is gone now, so opening
    // reports Missing and starts nothing.
    fs::remove(m_app + "/README.md"); // went after the list was made
    const DocumentOpening gone = OpenDocument(documents[3]);
    EXPECT_EQ(gone.kind, DocumentOpening::Missing);
    EXPECT_EQ(gone.message, MissingDocumentMessage(documents[3]));
    // The condition is never true, so this simply waits 200 ms, giving any stray opener time to
    // write before the log is checked for exactly one line.
    test::waitUntil([] { return false; }, 200);
    EXPECT_EQ(test::readText(log), "record-command [" + m_app + "/Help/kelvanectl.1]\n") << "nothing else opened";
}

// The check reads the help page built into the program, not a file on disk. The page must hold the
// ids of all three topics, and the link to the tutorial must sit between the contents heading and
// the tutorial section.
TEST(ShippedHelpPage, HoldsTheTutorialAndLinksItFromTheContents) {
    const std::string help(templates::embeddedFile("Help/kelvane.html"));
    ASSERT_FALSE(help.empty());
    for (const char* topic : {kHelpContentsTopic, kTutorialTopic, kDocumentationTopic})
        EXPECT_NE(help.find("id=\"" + std::string(topic) + "\""), std::string::npos) << topic;
    const std::size_t contents = help.find("id=\"Contents\"");
    const std::size_t link = help.find("href=\"#Tutorial\"");
    const std::size_t section = help.find("id=\"Tutorial\"");
    EXPECT_LT(contents, link);
    EXPECT_LT(link, section) << "listed in the contents, before the section itself";
}
