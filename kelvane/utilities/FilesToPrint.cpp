/*
 * Reads and writes the print list of an item: paths of files and of directories, each with a copy
 * count, kept in one table and told apart by FILE_TYPE. The editor holds quantities as text, and
 * PrintQuantity turns that text into the stored number. SaveFilesToPrint validates both grids
 * before it replaces the item's rows.
 */
#include "FilesToPrint.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "TableLayouts.h"
#include "Words.h"
#include "utilities/UtilityRows.h"

namespace kelvane {

PrintLists LoadFilesToPrint(std::int32_t recNo) {
    PrintLists lists;
    ReadUtilityRows(FilesToPrintPath(), recNo, [&](const dbf::Table& t) {
        const std::string type = t.getString("FILE_TYPE");
        // COPIES becomes decimal text for the Qty cell; a row whose type is neither F nor D is
        // dropped.
        PrintEntry entry{t.getString("FILE_PATH"), std::to_string(t.getInteger("COPIES"))};
        if (type == "F")
            lists.files.push_back(std::move(entry));
        else if (type == "D")
            lists.folders.push_back(std::move(entry));
    });
    return lists;
}

std::optional<int> PrintQuantity(const std::string& text) {
    // Surrounding blanks are ignored: " 012 " gives 12.
    const std::string t = trimmed(text);
    if (t.empty())
        return 0;
    if (t.size() > 5) // the COPIES column holds five digits
        return std::nullopt;
    int value = 0;
    // Only digits are accepted, so "-1", "+3" and "1.5" give nullopt. Five digits top out at
    // 99999, which fits in an int.
    for (char c : t) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

PrintSaveResult SaveFilesToPrint(std::int32_t recNo, const PrintLists& lists) {
    struct Row {
        std::string path;
        char type;
        int copies;
    };
    std::vector<Row> rows;
    PrintSaveResult result;
    // Files are handled before folders; each tuple gives the grid, its type letter and the tab
    // name used in messages.
    for (const auto& [entries, type, tab] :
         {std::tuple{&lists.files, 'F', "Files To Print"}, std::tuple{&lists.folders, 'D', "Directories To Print"}}) {
        for (std::size_t i = 0; i < entries->size(); ++i) {
            const PrintEntry& e = (*entries)[i];
            if (trimmed(e.path).empty())
                continue;
            // Rows are counted from 1 within each grid, blank rows included.
            const std::string where = "Row " + std::to_string(i + 1) + " of \"" + tab + "\": ";
            if (auto problem = UtilityTextProblem(e.path, widths::Path)) {
                result.message = where + "the path " + *problem + ".";
                return result;
            }
            const std::optional<int> copies = PrintQuantity(e.quantity);
            if (!copies) {
                result.message =
                    where + "the quantity \"" + tabField(e.quantity) + "\" is not a whole number from 0 to 99999.";
                return result;
            }
            // Records that some entry to be saved has 0 copies, a blank quantity included.
            result.zeroQuantity = result.zeroQuantity || *copies == 0;
            rows.push_back({e.path, type, *copies});
        }
    }
    result.message = ReplaceUtilityRows(FilesToPrintPath(), recNo, "FilesToPrint^SaveFilesToPrint",
                                        "The files to print", [&](dbf::Table& t) {
                                            for (const Row& r : rows) {
                                                t.appendBlank();
                                                t.replaceInteger("REC_NO", recNo);
                                                t.replaceString("FILE_PATH", r.path);
                                                t.replaceString("FILE_TYPE", std::string(1, r.type));
                                                t.replaceInteger("COPIES", r.copies);
                                                t.commit();
                                            }
                                        });
    // When the write fails nothing was saved, so the zero-quantity caution is not asked.
    if (result.message)
        result.zeroQuantity = false;
    return result;
}

} // namespace kelvane
