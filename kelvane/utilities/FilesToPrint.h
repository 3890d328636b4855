#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

// Files to print (FilesToPrint.dbf): the definition of the print utility of an item.

// Each grid of the editor has 256 rows.
constexpr std::size_t kPrintGridRows = 256;

// One grid row as the editor shows it: the path and the quantity text ("Qty").
struct PrintEntry {
    std::string path;
    std::string quantity;
};
struct PrintLists {
    std::vector<PrintEntry> files, folders; // "Files To Print" and "Directories To Print"
};

// The item's rows in table order, F rows into files and D rows into folders, quantities as decimal text.
// Engine errors go to the caller.
PrintLists LoadFilesToPrint(std::int32_t recNo);

// The number of copies a quantity text stands for: blank is 0; nullopt for text that is not a whole number
// from 0 to 99999.
std::optional<int> PrintQuantity(const std::string& text);

struct PrintSaveResult {
    std::optional<std::string> message; // the refusal or failure; the table is then as it was
    bool zeroQuantity = false;          // a saved entry has quantity 0: the caution is asked after the save
};
// "Save": replaces the item's rows with one row per non-blank path, files first, then folders, each in grid
// order. A path or quantity that cannot be stored is refused naming its tab and row, before anything is
// written; a table failure gives the message of ReplaceUtilityRows (after logging why).
PrintSaveResult SaveFilesToPrint(std::int32_t recNo, const PrintLists& lists);

constexpr const char* kZeroQuantityCaution =
    "CAUTION:  One or more listed files have \na print quantity of 0.\n\nEntries with a quantity of 0 will not get "
    "printed.\n\nPress Yes to continue with the save or No\nso you can change the file quantities.";

} // namespace kelvane
