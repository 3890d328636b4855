// The built-in utilities: the picker's list, their command texts and which texts count as pre-defined.
#include "utilities/ItemUtilities.h"

#include <gtest/gtest.h>
#include <string>

using namespace kelvane;

namespace {

// One expected picker entry: the caption shown, the command stored for the item, and the editor
// that opens for it.
struct Expected {
    std::string caption;
    std::string command;
    UtilityEditor editor;
};

// The expected order of the picker list. The four restart and shutdown commands have no editor.
const Expected kInListOrder[] = {
    {"Restart PC - Normal", "MOR-PRECMD-RESTART-PC", UtilityEditor::None},
    {"Restart PC - Forced", "MOR-PRECMD-RESTART-PC-FORCE", UtilityEditor::None},
    {"Shutdown PC - Normal", "MOR-PRECMD-SHUTDOWN-PC", UtilityEditor::None},
    {"Shutdown PC - Forced", "MOR-PRECMD-SHUTDOWN-PC-FORCE", UtilityEditor::None},
    {"Create A Popup Message", "MOR-PRECMD-GENERAL-POPUP-MESSAGE", UtilityEditor::PopupMessage},
    {"Print Documents", "MOR-PRECMD-PRINT-DOCUMENT", UtilityEditor::FilesToPrint},
    {"Monitor Documents For Changes", "MOR-PRECMD-MONITOR-FILES", UtilityEditor::FilesToMonitor},
    {"Close Running Applications", "MOR-PRECMD-CLOSE-APPLICATIONS", UtilityEditor::AppsToClose},
};

} // namespace

// Each entry's caption, command and editor must match in list order. Its command must count as
// pre-defined and be found again by FindPickerUtility.
TEST(UtilityList, PickerOffersTheEightUtilitiesInListOrder) {
    const auto utilities = PickerUtilities();
    ASSERT_EQ(utilities.size(), std::size(kInListOrder));
    for (std::size_t i = 0; i < utilities.size(); ++i) {
        SCOPED_TRACE(kInListOrder[i].caption);
        EXPECT_EQ(utilities[i].caption, kInListOrder[i].caption);
        EXPECT_EQ(utilities[i].command, kInListOrder[i].command);
        EXPECT_EQ(utilities[i].editor, kInListOrder[i].editor);
        EXPECT_TRUE(IsPredefinedCommand(utilities[i].command));
        EXPECT_EQ(FindPickerUtility(utilities[i].command), &utilities[i]);
    }
}

// The double spaces after full stops and the trailing spaces must survive exactly. Entries 1, 4
// and 7 are checked.
TEST(UtilityList, StatusTextsKeepTheirSpacing) {
    const auto utilities = PickerUtilities();
    ASSERT_EQ(utilities.size(), 8u);
    EXPECT_STREQ(
        utilities[1].statusText,
        "Allows you to schedule your PC to perform a forced restart (reboot).  See online help for exceptions.");
    EXPECT_STREQ(utilities[4].statusText,
                 "Allows you to create a simple message with limited text formating features to be displayed at a "
                 "scheduled time.  Typically used for reminders or notifications. ");
    EXPECT_STREQ(utilities[7].statusText, "Allows you to identify one or more applications that are to be closed if "
                                          "found running during a scheduled period. ");
}

// These three commands count as pre-defined, but the picker never offers them.
TEST(UtilityList, ThreeCommandsArePredefinedButNeverOffered) {
    for (const char* command : {"MOR-PRECMD-RUN-MULTIPLE-SCHEDULED-ITEMS-IN-SEQUENCE",
                                "MOR-PRECMD-EMAIL-NOTIFICATION-LIST", "MOR-PRECMD-PLAY-SOUND-FILE-LIST"}) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(IsPredefinedCommand(command));
        EXPECT_EQ(FindPickerUtility(command), nullptr);
    }
}

// Only the exact text matches. Lower case, a leading or trailing space, a shortened prefix, the
// command as the last part of a path, and empty text are all refused.
TEST(UtilityList, OnlyTheExactTextIsAUtility) {
    for (const char* command : {"mor-precmd-restart-pc", "MOR-PRECMD-RESTART-PC ", " MOR-PRECMD-RESTART-PC",
                                "MOR-PRECMD-RESTART", "MOR-PRECMD", "/usr/bin/MOR-PRECMD-RESTART-PC", ""}) {
        SCOPED_TRACE(command);
        EXPECT_FALSE(IsPredefinedCommand(command));
        EXPECT_EQ(FindPickerUtility(command), nullptr);
    }
}
