/*
 * Builds the list of the four documents of an application folder and checks each on disk: a file's
 * presence, and for the tutorial also its anchor inside the help page. The tutorial and the help
 * page share one file and differ only in topic. MissingDocumentMessage picks its advice by kind
 * and by what exactly is absent. OpenDocument checks presence again, then either hands a topic
 * back for the help window or launches the file with the desktop's program.
 */
#include "Documentation.h"

#include "MOR002.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kelvane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kHelpPage = "Help/kelvane.html";
constexpr const char* kFolderManualPage = "Help/kelvanectl.1";

bool isFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The anchor the help window scrolls to; a help page installed by an earlier version has no such section.
// A page that cannot be read has none either.
bool hasTopic(const std::string& helpPage, const std::string& topic) {
    // The whole page is read and the anchor is matched as the literal text id="<topic>", for
    // example id="Tutorial".
    std::ifstream in(helpPage, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find("id=\"" + topic + "\"") != std::string::npos;
}

bool isPresent(const Document& document) {
    // A tutorial needs both the help page and its anchor; every other kind needs only its file.
    if (document.kind == DocumentKind::Tutorial)
        return isFile(document.path) && hasTopic(document.path, document.topic);
    return isFile(document.path);
}

// The application folder of a file directly in it or in its Help folder.
std::string folderOf(const Document& document) {
    fs::path folder = fs::path(document.path).parent_path();
    // "/opt/k/Help/kelvane.html" gives "/opt/k"; "/opt/k/README.md" stays "/opt/k".
    if (folder.filename() == "Help")
        folder = folder.parent_path();
    return folder.string();
}

Document helpPage(const std::string& appDir) {
    Document d;
    d.kind = DocumentKind::HelpPage;
    d.title = "Kelvane Help";
    d.description = "Every window, tab and option of Kelvane, one topic each. Opens in Kelvane's help window.";
    d.path = appDir + "/" + kHelpPage;
    d.topic = kHelpContentsTopic;
    d.present = isPresent(d);
    return d;
}

Document manualPage(const std::string& appDir, const std::string& installedManualPage) {
    Document d;
    d.kind = DocumentKind::ManualPage;
    d.title = "kelvanectl Manual Page";
    // The installed page wins over the folder's copy, and the terminal hint follows that choice:
    // "man kelvanectl" for the installed one, else "man -l" with the folder's path.
    const bool installed = isFile(installedManualPage);
    d.path = installed ? installedManualPage : appDir + "/" + kFolderManualPage;
    d.description = "Every command of kelvanectl, the command-line companion, with its options, environment "
                    "variables and exit status. Opens with the program your desktop uses for manual pages; in a "
                    "terminal: " +
                    (installed ? std::string("man kelvanectl") : "man -l " + d.path);
    d.present = isPresent(d);
    return d;
}

Document readme(const std::string& appDir) {
    Document d;
    d.kind = DocumentKind::Readme;
    d.title = "README";
    d.description = "Setting Kelvane up, the application folder, item files for kelvanectl and what a run does. "
                    "Opens with the program your desktop uses for text files.";
    // README.md is preferred over README; with neither present the path stays README.md, the name
    // looked for.
    d.path = appDir + "/README.md";
    for (const char* name : {"README.md", "README"})
        if (isFile(appDir + "/" + name)) {
            d.path = appDir + "/" + name;
            break;
        }
    d.present = isPresent(d);
    return d;
}

} // namespace

Document TutorialDocument(const std::string& appDir) {
    Document d;
    d.kind = DocumentKind::Tutorial;
    d.title = "Getting Started Tutorial";
    d.description = "Step by step: a first scheduled item, its schedule, a test run, its logs and result, stopping "
                    "a run, locking Kelvane, and the kelvanectl command for each step. Opens in Kelvane's help "
                    "window.";
    d.path = appDir + "/" + kHelpPage;
    d.topic = kTutorialTopic;
    d.present = isPresent(d);
    return d;
}

std::vector<Document> AvailableDocumentation(const std::string& appDir, const std::string& installedManualPage) {
    return {helpPage(appDir), TutorialDocument(appDir), manualPage(appDir, installedManualPage), readme(appDir)};
}

const char* DocumentStatus(const Document& document) {
    return document.present ? "Available" : "Missing";
}

std::string MissingDocumentMessage(const Document& document) {
    const std::string reinstall = "Run \"kelvanectl init " + folderOf(document) + "\" to install it again.";
    switch (document.kind) {
    case DocumentKind::HelpPage:
        return "The help file " + document.path + " is missing.\n" + reinstall;
    case DocumentKind::Tutorial:
        // A missing tutorial has two causes, no help file or a help file without the anchor, and
        // each gets its own advice.
        if (!isFile(document.path))
            return "The tutorial is part of the help file " + document.path + ", which is missing.\n" + reinstall;
        return "The help file " + document.path +
               " has no tutorial: it was installed by an earlier version of Kelvane, and an installation never "
               "replaces an existing help file.\nDelete it and run \"kelvanectl init " +
               folderOf(document) + "\" to install the current one.";
    case DocumentKind::ManualPage:
        return "The manual page of kelvanectl is not installed.\nInstall the Kelvane package, or copy "
               "docs/kelvanectl.1 of the Kelvane sources to " +
               document.path + ".";
    case DocumentKind::Readme:
        return "There is no README beside the programs in " + folderOf(document) + ".";
    }
    // Reached only for a kind value outside the enumerators.
    return {};
}

DocumentOpening OpenDocument(const Document& document) {
    DocumentOpening opening;
    if (!isPresent(document)) {
        opening.message = MissingDocumentMessage(document);
        return opening;
    }
    // A topic sends the document to the help window (help page, tutorial); the manual page and
    // README have none and go to the desktop's program.
    if (!document.topic.empty()) {
        opening.kind = DocumentOpening::HelpWindow;
        opening.topic = document.topic;
        return opening;
    }
    // The file's own folder becomes the working folder of the launch.
    const std::string folder = fs::path(document.path).parent_path().string();
    MORLaunchNoWait(document.path.c_str(), "", folder.c_str(), 1);
    opening.kind = DocumentOpening::OwnProgram;
    return opening;
}

} // namespace kelvane
