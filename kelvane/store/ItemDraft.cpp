/*
 * Keeps a per-item working copy of an item's side tables and files in a private folder, so that
 * the editor's sub-dialogs write to it instead of the real data. The constructor copies the rows
 * and files, records a byte snapshot of each copied side table and file, and registers the draft
 * by item number. find and DraftScope use that registry to redirect paths. At save,
 * PrepareSideTables uses pending to open the real tables with the item's rows replaced. The
 * destructor unregisters the draft and removes its folder.
 */
#include "ItemDraft.h"

#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "dbf/Transaction.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <signal.h>
#include <unistd.h>

namespace kelvane {

namespace fs = std::filesystem;

namespace {

// A process-wide map from item number to its open draft. A second draft of the same number
// replaces the entry, and the destructor erases only an entry that still points to itself.
std::unordered_map<std::int32_t, ItemDraft*>& registry() {
    static std::unordered_map<std::int32_t, ItemDraft*> drafts;
    return drafts;
}

// Gives nullopt for a file that cannot be read, so an absent file and an empty file compare as
// different in the snapshot checks.
std::optional<std::string> readBytes(const std::string& path) {
    std::string bytes;
    if (!dbf::readFile(path, bytes))
        return std::nullopt;
    return bytes;
}

} // namespace

// Drafts of editors that ended without tidying (a crash) are removed by the next editor, at start-up and by a
// compaction.
std::size_t RemoveOrphanedDrafts() {
    std::size_t removed = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(DatabaseTempDir(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Draft-", 0) != 0)
            continue;
        // Folder names are "Draft-<pid>-XXXXXX", so the number parses from offset 6. For example,
        // "Draft-4812-a1B2c3" gives 4812, and parsing stops at the dash.
        const long pid = std::strtol(name.c_str() + 6, nullptr, 10);
        // A folder is removed only when kill with signal 0 reports ESRCH, meaning no such process.
        // This process's own folders, unparsable names and processes that exist but refuse the
        // signal are all kept.
        if (pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code removeError;
            fs::remove_all(entry.path(), removeError);
            removed += removeError ? 0 : 1;
        }
    }
    return removed;
}

std::string ItemTablesFolder() {
    return fs::path(ScheduleTablePath()).parent_path().string();
}

ItemDraft::ItemDraft(std::int32_t recNo, bool newItem) : m_recNo(recNo), m_newItem(newItem) {
    const std::string temp = DatabaseTempDir();
    std::error_code ec;
    fs::create_directories(temp, ec);
    RemoveOrphanedDrafts();
    std::string pattern = temp + "/Draft-" + std::to_string(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw EngineError("Cannot make a working folder in " + temp + ": " + std::strerror(errno));
    m_folder = pattern;
    try {
        // The item's row too: some sub-dialogs set a flag of the row as they save, which the editor's save
        // writes from its own copy of the row.
        std::vector<std::string> tables = ItemSideTablePaths();
        // The schedule table goes first and is redirected, but it is left out of m_entries, so
        // pending never returns it.
        tables.insert(tables.begin(), ScheduleTablePath());
        for (const std::string& real : tables) {
            const std::string copy = m_folder + "/" + fs::path(real).filename().string();
            {
                TMOR_Apollo source(real, 0);
                TableOpen(source);
                // A new item copies with key -1 instead of its number, so rows left under that
                // number are not brought into the draft.
                source.table().copyRowsWhere(copy, "REC_NO", newItem ? -1 : recNo);
                source.table().abandon();
            }
            TMOR_Apollo sealed(copy, 0); // the copy is kept encrypted like its table
            TableOpen(sealed);
            TableClose(sealed);
            m_redirects[real] = copy;
            if (real != ScheduleTablePath())
                m_entries.push_back({real, copy, true});
        }
        // No copy is written for a new item or for a file that cannot be read. The redirect still
        // points at the copy path, so readers find no file.
        for (const std::string& real : {MessageFilePath(recNo), RestartMarkerPath(recNo)}) {
            const std::string copy = m_folder + "/" + fs::path(real).filename().string();
            if (!newItem)
                if (auto bytes = readBytes(real))
                    dbf::writeDurable(copy, *bytes, 0600);
            m_redirects[real] = copy;
            m_entries.push_back({real, copy, false});
        }
        for (const auto& entry : m_entries)
            m_snapshot[entry.draftPath] = readBytes(entry.draftPath);
    } catch (...) {
        fs::remove_all(m_folder, ec);
        throw;
    }
    registry()[recNo] = this;
}

ItemDraft::~ItemDraft() {
    auto it = registry().find(m_recNo);
    if (it != registry().end() && it->second == this)
        registry().erase(it);
    std::error_code ec;
    fs::remove_all(m_folder, ec);
}

ItemDraft* ItemDraft::find(std::int32_t recNo) {
    auto it = registry().find(recNo);
    return it == registry().end() ? nullptr : it->second;
}

std::vector<ItemDraft::Pending> ItemDraft::pending() const {
    std::vector<Pending> changed;
    for (const auto& entry : m_entries) {
        // For a new item every entry counts, so the commit replaces whatever the real tables and
        // files hold under the number.
        if (m_newItem || readBytes(entry.draftPath) != m_snapshot.at(entry.draftPath))
            changed.push_back(entry);
    }
    return changed;
}

bool ItemDraft::changed() const {
    for (const auto& entry : m_entries)
        if (readBytes(entry.draftPath) != m_snapshot.at(entry.draftPath))
            return true;
    return false;
}

std::size_t ItemDraft::rowCount(const std::string& realTable) const {
    TMOR_Apollo copy(m_redirects.at(realTable), 0);
    TableOpen(copy);
    std::size_t rows = 0;
    for (auto& t = copy.table(); !t.eof(); t.skip())
        ++rows;
    copy.table().abandon();
    return rows;
}

DraftScope::DraftScope(std::int32_t recNo) {
    if (const ItemDraft* draft = ItemDraft::find(recNo))
        m_scope.emplace(&draft->redirects());
}

void PrepareSideTables(std::int32_t recNo, const ItemDraft* draft, const std::vector<std::string>& drop,
                       std::vector<std::unique_ptr<TMOR_Apollo>>& opened, std::vector<dbf::FileChange>& files) {
    std::vector<ItemDraft::Pending> changed = draft ? draft->pending() : std::vector<ItemDraft::Pending>{};
    auto changedCopy = [&changed](const std::string& real) -> const ItemDraft::Pending* {
        for (const auto& entry : changed)
            if (entry.realPath == real)
                return &entry;
        return nullptr;
    };
    for (const std::string& real : ItemSideTablePaths()) {
        const bool dropped = std::find(drop.begin(), drop.end(), real) != drop.end();
        // A table named in drop loses the item's rows even when the draft changed it; its copy is
        // not appended.
        const ItemDraft::Pending* copy = dropped ? nullptr : changedCopy(real);
        if (!dropped && !copy)
            continue;
        auto handle = std::make_unique<TMOR_Apollo>(real, 0);
        TableOpen(*handle);
        auto& t = handle->table();
        std::size_t removed = 0;
        for (t.goTop(); !t.eof(); t.skip())
            if (t.getInteger("REC_NO") == recNo) {
                t.markDeleted();
                ++removed;
            }
        if (copy && !t.appendFrom(copy->draftPath))
            throw EngineError("The working copy " + copy->draftPath + " cannot be read");
        // A table opened only to drop rows, and holding none of the item's rows, is released
        // unwritten and not handed on.
        if (!copy && removed == 0) {
            handle->Table->abandon(); // nothing to drop: the table stays as it is
            continue;
        }
        TablePack(*handle);
        opened.push_back(std::move(handle));
    }
    for (const auto& entry : changed) {
        // Side tables were handled above, so only the message and restart files become file
        // changes. One whose copy cannot be read is added with no content set.
        if (entry.table)
            continue;
        dbf::FileChange change;
        change.path = entry.realPath;
        std::string bytes;
        if (dbf::readFile(entry.draftPath, bytes))
            change.content = std::move(bytes);
        files.push_back(std::move(change));
    }
}

} // namespace kelvane
