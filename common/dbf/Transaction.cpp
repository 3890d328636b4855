#include "Transaction.h"

#include "DbfTable.h"
#include "EngineError.h"
#include "FileIo.h"
#include "LockWait.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace kelvane::dbf {

namespace detail {

Staging*& currentStaging() {
    thread_local Staging* staging = nullptr;
    return staging;
}

std::string journalPath(const std::string& folder) {
    return folder + "/kvtx.journal";
}

namespace {

// The journal: for each entry a kind byte ('R' rename staged to final, 'D' delete), then the paths, each
// ended by NUL, so that no path can be mistaken for another entry.
struct JournalEntry {
    char kind = 'R';
    std::string from, to;
};

std::string encodeJournal(const std::vector<JournalEntry>& entries) {
    std::string out = "KVTX1";
    out += '\0';
    for (const auto& e : entries) {
        out += e.kind;
        out += e.from;
        out += '\0';
        out += e.to;
        out += '\0';
    }
    return out;
}

bool readJournal(const std::string& folder, std::vector<JournalEntry>& entries) {
    std::string bytes;
    if (!readFile(journalPath(folder), bytes))
        return false;
    const std::string head = std::string("KVTX1") + '\0';
    if (bytes.compare(0, head.size(), head) != 0)
        throw EngineError("Transaction journal is not readable: " + journalPath(folder));
    std::size_t at = head.size();
    while (at < bytes.size()) {
        JournalEntry e;
        e.kind = bytes[at++];
        const auto end1 = bytes.find('\0', at);
        const auto end2 = end1 == std::string::npos ? end1 : bytes.find('\0', end1 + 1);
        if (end2 == std::string::npos || (e.kind != 'R' && e.kind != 'D'))
            throw EngineError("Transaction journal is not readable: " + journalPath(folder));
        e.from = bytes.substr(at, end1 - at);
        e.to = bytes.substr(end1 + 1, end2 - end1 - 1);
        at = end2 + 1;
        entries.push_back(std::move(e));
    }
    return true;
}

void applyEntry(const JournalEntry& e) {
    if (e.kind == 'D') {
        if (::unlink(e.to.c_str()) != 0 && errno != ENOENT)
            throw EngineError("Cannot remove " + e.to + ": " + std::strerror(errno));
        return;
    }
    if (fileExists(e.from))
        renameDurable(e.from, e.to);
}

} // namespace

bool journalNames(const std::string& folder, const std::string& finalPath) {
    std::vector<JournalEntry> entries;
    if (!readJournal(folder, entries))
        return false;
    // The same file may be named in other words (a link in the path, "." or ".."): compared as files.
    std::error_code ec;
    const auto wanted = std::filesystem::weakly_canonical(finalPath, ec);
    for (const auto& e : entries) {
        if (e.kind != 'R')
            continue;
        std::error_code ec2;
        if (e.to == finalPath || (!ec && std::filesystem::weakly_canonical(e.to, ec2) == wanted && !ec2))
            return true;
    }
    return false;
}

} // namespace detail

namespace {

// Makes the entries of a folder (created, renamed, removed files) survive a power loss.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void stageHook(const char* stage) {
    detail::runCommitHook(stage);
}

int lockFolder(const std::string& folder) {
    const std::string path = folder + "/kvtx.lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw EngineError("Cannot open " + path + ": " + std::strerror(errno));
    bool locked = false;
    try {
        locked = lockWithin(fd, std::chrono::steady_clock::now() + lockTimeout());
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (!locked) {
        ::close(fd);
        throw LockedError("Tables are being changed by another program: " + folder);
    }
    return fd;
}

// Finishes a committed journal under the folder lock: each table named is opened, which finishes its staged
// files under the table's own lock; the other entries are applied; then the journal goes.
bool finishJournal(const std::string& folder) {
    std::vector<detail::JournalEntry> entries;
    if (!detail::readJournal(folder, entries))
        return false;
    for (const auto& e : entries) {
        // A table whose staged file is already in place (or gone with its folder) has nothing left to finish.
        if (e.kind == 'R' && fileExists(e.from) && fileExists(e.to) &&
            (e.to.ends_with(".dbf") || e.to.ends_with(".DBF"))) {
            Table table(e.to);
            table.open();
            table.abandon();
        }
    }
    for (const auto& e : entries)
        detail::applyEntry(e);
    ::unlink(detail::journalPath(folder).c_str());
    syncFolder(folder);
    return true;
}

} // namespace

Transaction::Transaction(std::string folder) : m_folder(std::move(folder)) {
    detail::checkLockOrder(m_folder, {});
    m_lockFd = lockFolder(m_folder);
    try {
        finishJournal(m_folder);
    } catch (...) {
        ::close(m_lockFd);
        throw;
    }
}

Transaction::~Transaction() {
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void Transaction::commit(const std::vector<Table*>& tables, const std::vector<FileChange>& files) {
    detail::Staging staging;
    std::vector<detail::JournalEntry> entries;
    try {
        for (Table* table : tables)
            if (std::filesystem::path(table->path()).parent_path() != std::filesystem::path(m_folder))
                throw EngineError("A table of another folder cannot join this transaction: " + table->path());
        detail::currentStaging() = &staging;
        for (Table* table : tables)
            table->close();
        detail::currentStaging() = nullptr;
        for (const auto& f : files)
            if (f.content) {
                writeDurable(f.path + ".kvtx", *f.content, f.mode);
                staging.renames.emplace_back(f.path + ".kvtx", f.path);
                syncFolder(std::filesystem::path(f.path).parent_path().string());
            }
        for (const auto& [from, to] : staging.renames)
            entries.push_back({'R', from, to});
        for (const auto& f : files)
            if (!f.content)
                entries.push_back({'D', {}, f.path});
        if (!entries.empty())
            writeFileAtomically(detail::journalPath(m_folder), detail::encodeJournal(entries));
        stageHook("transaction-committed");
    } catch (...) {
        detail::currentStaging() = nullptr;
        for (Table* table : tables)
            table->abandon();
        for (const auto& rename : staging.renames)
            ::unlink(rename.first.c_str());
        for (int fd : staging.locks)
            ::close(fd);
        throw;
    }
    // Committed: what is not finished here is finished by the next reader of each table, or the next
    // transaction, from the journal.
    bool finished = true;
    for (const auto& e : entries) {
        try {
            detail::applyEntry(e);
            stageHook("transaction-file-replaced");
        } catch (const std::exception&) {
            finished = false;
        }
    }
    if (finished && !entries.empty()) {
        ::unlink(detail::journalPath(m_folder).c_str());
        syncFolder(m_folder); // a journal that came back after a power loss could adopt a later staged file
    }
    for (int fd : staging.locks)
        ::close(fd);
}

bool RecoverTransactions(const std::string& folder) {
    if (!fileExists(detail::journalPath(folder)))
        return false; // nothing to finish: nothing is touched
    const int fd = lockFolder(folder);
    try {
        const bool finished = finishJournal(folder);
        ::close(fd);
        return finished;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

} // namespace kelvane::dbf
