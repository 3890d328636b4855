#pragma once

#include <string>
#include <vector>

namespace kelvane {

// The documents of an application folder, as the "Available Kelvane Documentation" window lists them. Every
// document is listed whether its file is there or not, so that a missing one is seen instead of left out.
// The help page and its tutorial open in Kelvane's own help window at a topic; the other files open with
// the program the desktop associates with them.

enum class DocumentKind { HelpPage, Tutorial, ManualPage, Readme };

struct Document {
    DocumentKind kind = DocumentKind::HelpPage;
    std::string title;
    std::string description;
    std::string path;  // where the file is, or where it was looked for when it is missing
    std::string topic; // the help window's topic; empty for a file that opens with its own program
    bool present = false;
};

// Where the package installs the manual page of kelvanectl.
constexpr const char* kInstalledManualPage = "/usr/share/man/man1/kelvanectl.1.gz";
// Topics of the help page.
constexpr const char* kHelpContentsTopic = "Contents";
constexpr const char* kTutorialTopic = "Tutorial";
constexpr const char* kDocumentationTopic = "Available_Kelvane_Documentation";

// The documents of `appDir` in the order they are listed: the help page, the tutorial, the manual page of
// kelvanectl (the installed one when there is one, else Help/kelvanectl.1 of the folder) and the README
// beside the programs (README.md, else README).
std::vector<Document> AvailableDocumentation(const std::string& appDir,
                                             const std::string& installedManualPage = kInstalledManualPage);

// The getting-started tutorial of `appDir`: the help page at the topic "Tutorial". It is missing with the
// help page, and also when the help page predates it (installing never replaces an existing help page).
Document TutorialDocument(const std::string& appDir);

// "Available" or "Missing".
const char* DocumentStatus(const Document& document);
// What the user is told about a missing document: what is missing and how to get it back.
std::string MissingDocumentMessage(const Document& document);

// What opening a document came to. The file is looked at again first, as it may have come or gone since
// the list was made.
struct DocumentOpening {
    enum Kind {
        HelpWindow, // the caller shows its help window at `topic`
        OwnProgram, // started here, without waiting: MORLaunchNoWait hands it to xdg-open
        Missing,    // nothing was opened; `message` says why
    };
    Kind kind = Missing;
    std::string topic;
    std::string message;
};
DocumentOpening OpenDocument(const Document& document);

} // namespace kelvane
