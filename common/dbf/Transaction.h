#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelvane::dbf {

class Table;

// A change of a plain file that belongs to a transaction: new content, or the file's removal.
struct FileChange {
    std::string path;
    std::optional<std::string> content; // nullopt: the file is removed
    unsigned mode = 0600;
};

// Several tables (and files) of one folder written together: either all of them change or none does, also
// when the writer is killed part-way.
//
// The writer holds the folder's transaction lock (one multi-table writer at a time; it is taken before any
// table lock, so it cannot deadlock with them). Every changed table is staged beside itself as
// "<file>.kvtx" while its table lock is still held; then the journal "kvtx.journal" names the staged files,
// which is the moment of commit; then the staged files replace the old ones and the journal goes. A table
// opened later with a staged file beside it finishes the rename when the journal names it and drops the
// staged file otherwise; a journal left by a writer that died is finished by the next transaction.
class Transaction {
public:
    // Takes the folder's transaction lock within the table lock wait (LockedError when it is not had).
    explicit Transaction(std::string folder);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Writes every open table given (as Table::close would; tables without changes are just closed) and
    // applies the file changes. Tables must lie in the transaction's folder. A failure before the journal is
    // written leaves every table and file as it was, closes the tables without writing, and rethrows.
    void commit(const std::vector<Table*>& tables, const std::vector<FileChange>& files = {});

private:
    std::string m_folder;
    int m_lockFd = -1;
};

// Finishes a transaction whose writer died after its commit (run at start-up; a later transaction does the
// same). Returns true when one was finished.
bool RecoverTransactions(const std::string& folder);

// The order in which one thread takes the locks of the tables of one folder (file names, any letter case): a
// table may be opened while others of its folder are held only when it comes after all of them, and the
// folder's transaction lock comes before every table. Tables not named are not checked. With
// KELVANE_LOCK_ORDER_CHECK set (as in the tests), a violation is an error instead of a possible deadlock
// that only a lock timeout would end.
void setLockOrder(std::vector<std::string> tableFileNames);

namespace detail {
// Throws LockOrderViolation when taking the lock of `path` now would break the lock order (checked only
// with KELVANE_LOCK_ORDER_CHECK); `path` empty: the transaction lock of `folder`.
void checkLockOrder(const std::string& folder, const std::string& path);
// Set while a transaction stages: Table::close writes "<file>.kvtx" instead of replacing the table, keeps
// the table's lock in `locks` and records the (staged, final) pairs, memo file first.
struct Staging {
    std::vector<std::pair<std::string, std::string>> renames;
    std::vector<int> locks;
};
Staging*& currentStaging();
// The journal of a folder, and whether it names `finalPath` as a staged file to finish.
std::string journalPath(const std::string& folder);
bool journalNames(const std::string& folder, const std::string& finalPath);
// The tests' hook at each step of a commit (see testing::setCommitHook).
void runCommitHook(const char* stage);
} // namespace detail

} // namespace kelvane::dbf
