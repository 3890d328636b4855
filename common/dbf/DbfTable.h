#pragma once

#include "EngineError.h"
#include "FileIo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelvane::dbf {

class CodePage;

// A column as it is defined when a table is created.
struct FieldSpec {
    std::string name; // at most 10 characters
    char type = 'C';  // C, N, L, M (D and F are read in tables of other programs)
    int length = 0;
    int decimals = 0;
};

// A column of an open table.
struct Field {
    std::string name; // upper case
    char type = 'C';
    std::size_t length = 0;
    std::size_t decimals = 0;
    std::size_t offset = 0; // inside a record; byte 0 of a record is the deleted mark
};

// One FoxPro 2.x table (.dbf with its .fpt memo file), the table object behind TMOR_Apollo.
//
// `open` takes an exclusive lock on the file and reads it whole; everything after that works in memory,
// and `close` writes the table back once, only when something changed or its encryption state must change.
// The rewrite goes to temporary files that replace the old ones by rename, so a crash leaves the old or the
// new table. Rows marked deleted are passed over by every movement until `pack` removes them.
class Table {
public:
    explicit Table(std::string path);
    ~Table(); // releases the lock without writing
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Writes a new empty, plain table (and its memo file when a column is a memo), replacing existing files.
    static void create(const std::string& path, const std::vector<FieldSpec>& fields);
    // The memo file that belongs to a table file (same name, extension .fpt in the same letter case).
    static std::string memoPathFor(const std::string& dbfPath);

    const std::string& path() const { return m_path; }

    void open();
    // Writes the changes and the encryption state chosen with decrypt()/encrypt(), then releases the lock.
    void close();
    // Releases the lock and forgets every change.
    void abandon();
    bool isOpen() const { return m_lock.held(); }

    // An encrypted table is read only once its password is set.
    void setPassword(std::string password);
    // Choose how close() leaves the files: plain or encrypted. Without either call they stay as they were.
    void decrypt();
    void encrypt();
    bool encryptedOnDisk() const { return m_dbfEncrypted; }

    const std::vector<Field>& fields() const;
    bool hasField(std::string_view name) const;
    std::vector<FieldSpec> fieldSpecs() const;
    std::size_t physicalCount() const; // rows including those marked deleted
    std::size_t deletedCount() const;  // rows marked deleted, which stay in the file until `pack`
    unsigned char languageDriver() const;

    void goTop();
    void goBottom();
    void skip(long rows = 1);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    std::size_t recNo() const { return m_pos; } // physical position, 0-based
    bool isDeleted() const;

    std::int64_t getInteger(std::string_view field) const;
    double getDouble(std::string_view field) const;
    bool getLogical(std::string_view field) const;
    std::string getString(std::string_view field) const; // trailing blanks removed
    bool memoEmpty(std::string_view field) const;
    std::string getMemo(std::string_view field) const;

    void edit();
    void appendBlank();
    void replaceInteger(std::string_view field, std::int64_t value);
    void replaceDouble(std::string_view field, double value);
    void replaceLogical(std::string_view field, bool value);
    void replaceString(std::string_view field, std::string_view value); // also sets memo columns
    void commit();
    void markDeleted();
    void pack();

    // Appends a copy of every visible row whose `field` equals `value`, with `field` set to `newValue`, and
    // calls `adjust` with each copy as the current row. Returns how many rows were copied.
    std::size_t appendCopiesWhere(std::string_view field, std::int64_t value, std::int64_t newValue,
                                  const std::function<void(Table&)>& adjust = {});
    // Writes the visible rows whose `field` equals `value` into a new plain table of the same columns.
    std::size_t copyRowsWhere(const std::string& destPath, std::string_view field, std::int64_t value);
    // Appends every visible row of another table, columns matched by name; false when that fails.
    bool appendFrom(const std::string& sourcePath);

    struct Data; // parsed content; defined in the source

private:
    const Field& field(std::string_view name) const;
    std::size_t fieldIndex(std::string_view name) const;
    void requireRow(const char* what) const;
    void requireLoaded() const;
    void loadPending();
    std::string_view raw(const Field& f) const;
    void setRaw(const Field& f, std::string_view bytes);
    std::string memoAt(std::size_t row, std::size_t fieldIdx) const;
    void setMemo(std::size_t row, std::size_t fieldIdx, std::string value);
    void recoverInterruptedCommit();
    void forget();

    std::string m_path;
    std::string m_memoPath;
    std::string m_password;
    FileLock m_lock;
    std::unique_ptr<Data> m_data;
    std::string m_sealedDbf; // encrypted content read at open, decrypted when the password is known
    std::string m_sealedFpt;
    bool m_hasMemoFile = false;
    bool m_dbfEncrypted = false;
    bool m_fptEncrypted = false;
    int m_target = -1; // -1 keep, 0 plain, 1 encrypted
    bool m_dirty = false;
    bool m_memoDirty = false;
    std::size_t m_pos = 0;
    bool m_eof = true;
    bool m_bof = true;
};

namespace testing {
// Called at each step of a table rewrite; tests make a child process die there.
using CommitHook = void (*)(const char* stage);
void setCommitHook(CommitHook hook);
} // namespace testing

} // namespace kelvane::dbf
