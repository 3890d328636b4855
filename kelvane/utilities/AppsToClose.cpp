/*
 * Reads and writes the five application definitions of an item in AppsToClose, through the shared
 * utility row helpers. Loading puts each row into a slot chosen by its APP_NO. Saving checks all
 * five slots first and then replaces the item's rows in a single ReplaceUtilityRows call.
 */
#include "AppsToClose.h"

#include "AppPaths.h"
#include "TableLayouts.h"
#include "utilities/UtilityRows.h"

namespace kelvane {

AppsToCloseList LoadAppsToClose(std::int32_t recNo) {
    AppsToCloseList apps{};
    ReadUtilityRows(AppsToClosePath(), recNo, [&](const dbf::Table& t) {
        const std::int64_t number = t.getInteger("APP_NO");
        // An APP_NO outside 1 to 5 is ignored, and a later row with the same number overwrites the
        // earlier one's fields; APP_NO 3 fills apps[2].
        if (number < 1 || number > kAppsToCloseCount)
            return;
        AppToClose& a = apps[static_cast<std::size_t>(number - 1)];
        a.title = t.getString("TITLE");
        a.titleCase = t.getString("CASE_TITLE") == "Yes";
        a.titleExact = t.getString("STR_TITLE") == "Exact";
        a.task = t.getString("TASK_NAME");
        a.taskCase = t.getString("CASE_TASK") == "Yes";
        a.taskExact = t.getString("STR_TASK") == "Exact";
        const std::int64_t force = t.getInteger("FORCE_LEVL");
        // Any value other than 0 or 1 reads as 1, so a stored 7 shows as Medium.
        a.forceLevel = force == 0 || force == 1 ? static_cast<int>(force) : 1;
    });
    return apps;
}

std::optional<std::string> SaveAppsToClose(std::int32_t recNo, const AppsToCloseList& apps) {
    // Every slot is checked, empty ones included, and the first problem returns before the table
    // is touched. The message names the slot by its 1-based number, for example "Application 2".
    for (std::size_t i = 0; i < apps.size(); ++i) {
        const std::string app = "\"Application " + std::to_string(i + 1) + "\": ";
        if (auto problem = UtilityTextProblem(apps[i].title, widths::Path))
            return app + "the text in the title bar " + *problem + ".";
        if (auto problem = UtilityTextProblem(apps[i].task, widths::Path))
            return app + "the text in the task list " + *problem + ".";
        if (apps[i].forceLevel != 0 && apps[i].forceLevel != 1)
            return app + "the force level is Low or Medium.";
    }
    // These turn the flags back into the texts LoadAppsToClose reads: true gives Yes and Exact,
    // false gives No and Partial.
    auto yesNo = [](bool yes) { return yes ? "Yes" : "No"; };
    auto match = [](bool exact) { return exact ? "Exact" : "Partial"; };
    return ReplaceUtilityRows(AppsToClosePath(), recNo, "CloseRunningApps^SaveAppsToClose", "The applications to close",
                              [&](dbf::Table& t) {
                                  // Writes all five slots in order, so the item ends with APP_NO 1
                                  // to 5 even when some tabs are empty.
                                  for (std::size_t i = 0; i < apps.size(); ++i) {
                                      const AppToClose& a = apps[i];
                                      t.appendBlank();
                                      t.replaceInteger("REC_NO", recNo);
                                      t.replaceInteger("APP_NO", static_cast<std::int64_t>(i + 1));
                                      t.replaceInteger("FORCE_LEVL", a.forceLevel);
                                      t.replaceString("TITLE", a.title);
                                      t.replaceString("CASE_TITLE", yesNo(a.titleCase));
                                      t.replaceString("STR_TITLE", match(a.titleExact));
                                      t.replaceString("TASK_NAME", a.task);
                                      t.replaceString("CASE_TASK", yesNo(a.taskCase));
                                      t.replaceString("STR_TASK", match(a.taskExact));
                                      // The program-file line is not offered; its row keeps the defaults of its hidden
                                      // controls.
                                      t.replaceString("APP_FILE", "");
                                      t.replaceString("CASE_APP", "Yes");
                                      t.replaceString("STR_APP", "Exact");
                                      // Commits each row before the next appendBlank.
                                      t.commit();
                                  }
                              });
}

} // namespace kelvane
