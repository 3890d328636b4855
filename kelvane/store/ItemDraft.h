#pragma once

#include "PathOverlay.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelvane {

struct TMOR_Apollo;
namespace dbf {
struct FileChange;
class Transaction;
} // namespace dbf

// The item editor's working copy of what an item keeps beside its row: its rows of every side table
// (required files, dates to exclude and custom run dates, the utilities' lists, the simple list, the system
// parameters) and its files (pop-up message, restart marker), copied into a private folder under
// Database/Temp when the editor opens. The editor's sub-dialogs read and write the copy through the same
// code as the real tables (inside a DraftScope); Save moves the copy into the real tables together with the
// item's row in one transaction (SaveScheduledItem commits the draft of its item), and Cancel just drops the
// copy.
class ItemDraft {
public:
    // Copies the item's rows and files. A new item starts empty, whatever another item left under its
    // number. Throws the table engine's error when a table cannot be read.
    ItemDraft(std::int32_t recNo, bool newItem);
    ~ItemDraft();
    ItemDraft(const ItemDraft&) = delete;
    ItemDraft& operator=(const ItemDraft&) = delete;

    std::int32_t recNo() const { return m_recNo; }
    // The draft of an item whose editor is open in this program, or nullptr.
    static ItemDraft* find(std::int32_t recNo);

    // A side table or file of the item whose copy must be written back: changed since the copy was made
    // (every one for a new item, so that nothing under its number survives).
    struct Pending {
        std::string realPath, draftPath;
        bool table = false;
    };
    std::vector<Pending> pending() const;
    // Whether a sub-dialog saved anything into the copy since it was made.
    bool changed() const;
    // How many rows the copy of a side table (named by its real path) holds.
    std::size_t rowCount(const std::string& realTable) const;
    const std::unordered_map<std::string, std::string>& redirects() const { return m_redirects; }

private:
    std::int32_t m_recNo;
    bool m_newItem;
    std::string m_folder;
    std::unordered_map<std::string, std::string> m_redirects;               // real path -> copy
    std::vector<Pending> m_entries;                                         // in the lock order of the commit
    std::unordered_map<std::string, std::optional<std::string>> m_snapshot; // copy path -> bytes as made
};

// Removes the working copies under Database/Temp of editors whose program has ended without removing its own
// (a crash); an editor that is still open keeps its copy. Returns how many were removed.
std::size_t RemoveOrphanedDrafts();

// While it lives, the item's side tables and files are those of its open editor's draft on this thread
// (when an editor of the item is open; otherwise nothing changes).
class DraftScope {
public:
    explicit DraftScope(std::int32_t recNo);

private:
    std::optional<PathOverlayScope> m_scope;
};

// `call()` with the item's draft in place (see DraftScope). Only the call itself: a message box shown after
// it runs other work (the due check) in its event loop, which must see the real tables.
template <class Call> auto InItemDraft(std::int32_t recNo, Call call) {
    const DraftScope scope(recNo);
    return call();
}

// The folder of the item's tables: the Database folder, or the draft's folder while a DraftScope is in place
// (a transaction is taken in the folder of the tables it writes).
std::string ItemTablesFolder();

// Part of the save of item `recNo`: opens the real side tables that change (in ItemSideTablePaths order) and
// leaves them open in `opened` for CommitTables: those named in `drop` lose the item's rows; with a draft,
// every other table the draft changed gets the copy's rows instead of the item's. The files the draft
// changed are added to `files`. Nothing is written here. Throws the table engine's error.
void PrepareSideTables(std::int32_t recNo, const ItemDraft* draft, const std::vector<std::string>& drop,
                       std::vector<std::unique_ptr<TMOR_Apollo>>& opened, std::vector<dbf::FileChange>& files);

} // namespace kelvane
