/*
 * Reads and writes FoxPro 2.x tables: the .dbf file is loaded whole into one buffer, decrypted in
 * place when sealed, with its memo file beside it, and a Table moves a cursor over the rows not
 * marked deleted while typed getters and replacers read and change columns in that buffer. Nothing
 * reaches the disk until close, which rebuilds the memo file when needed, re-encrypts in place and
 * hands the files to commitFiles for staged, rename-based replacement, or to a running
 * transaction. open and forget keep process-wide and per-thread registries that allow one open per
 * table and let the lock order be checked and traced.
 */
#include "DbfTable.h"

#include "CodePage.h"
#include "DateTime.h"
#include "TableCipher.h"
#include "Transaction.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <set>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace kelvane::dbf {

namespace testing {
namespace {
// Called with the name of each commit stage; it is null unless a test sets it, so a normal commit
// pays only this check.
CommitHook g_commitHook = nullptr;
}
void setCommitHook(CommitHook hook) {
    g_commitHook = hook;
}
} // namespace testing

// Lets the transaction code outside this file report its own stages to the same hook.
void detail::runCommitHook(const char* stage) {
    if (testing::g_commitHook)
        testing::g_commitHook(stage);
}

namespace {

void commitStage(const char* stage) {
    if (testing::g_commitHook)
        testing::g_commitHook(stage);
}

constexpr std::size_t kFileHeader = 32;
constexpr std::size_t kFieldDescriptor = 32;
// The memo file starts with a 512-byte header: the next free block number, big-endian, in bytes
// 0..3 and the block size in bytes 6..7.
constexpr std::size_t kMemoHeader = 512;
constexpr std::size_t kDefaultBlockSize = 64; // FoxPro's default memo block
constexpr std::size_t kDateTimeDecimals = 10; // the day count with the time of day as the fraction
constexpr unsigned char kVersionPlain = 0x03; // dBase III / FoxPro without memo
constexpr unsigned char kVersionMemo = 0xF5;  // FoxPro 2.x with memo file

// Numbers of the table header are little-endian; the caller makes sure four bytes exist at the
// offset.
std::uint32_t le32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t le16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
// The memo file stores its numbers big-endian, unlike the table header.
std::uint32_t be32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}
void putLe32(char* b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void putLe16(char* b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}
void putBe32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * (3 - i))) & 0xFF);
}

// Changes ASCII letters only, whatever the locale, so column names compare the same everywhere.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Blanks and NULs both count as padding, on either side.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\0'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.remove_suffix(1);
    return s;
}

std::string_view trimTrailing(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.remove_suffix(1);
    return s;
}

// A descriptor holds the name in 11 bytes ending with a NUL, so at most 10 characters fit.
bool validFieldName(std::string_view name) {
    if (name.empty() || name.size() > 10)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Limits of the column kinds in a FoxPro 2.x table.
std::string checkFieldShape(char type, std::size_t length, std::size_t decimals) {
    // Returns an empty string when the shape is allowed, else the reason. A 4-byte memo column is
    // accepted for the binary pointer that memoBlockNumber reads. A numeric column needs room for
    // the point and one digit besides its decimals: N 5,3 fits "0.000", N 5,4 is refused.
    switch (type) {
    case 'C':
        return length >= 1 && length <= 254 ? "" : "character column width must be 1 to 254";
    case 'N':
    case 'F':
        if (length < 1 || length > 20)
            return "numeric column width must be 1 to 20";
        return decimals == 0 || decimals + 2 <= length ? "" : "numeric column has too many decimals for its width";
    case 'L':
        return length == 1 ? "" : "logical column width must be 1";
    case 'M':
        return length == 10 || length == 4 ? "" : "memo column width must be 10";
    case 'D':
        return length == 8 ? "" : "date column width must be 8";
    default:
        return std::string("unknown column type '") + (type >= 32 && type < 127 ? std::string(1, type) : "?") + "'";
    }
}

// Fixed notation with the column's decimals, right-aligned in its width; empty when the value is
// not finite or too wide, which callers report as not fitting.
std::string formatNumber(double value, std::size_t length, std::size_t decimals) {
    if (!std::isfinite(value))
        return {};
    // Room for the longest fixed-notation double, about 309 integer digits, plus sign, point and a
    // column's decimals.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed, static_cast<int>(decimals));
    if (res.ec != std::errc())
        return {};
    std::string text(buf, res.ptr);
    // A value that rounds to zero loses its sign: -0.001 with 2 decimals gives "-0.00", then
    // "0.00", right-aligned to "  0.00" in width 6.
    if (text == "-0" || text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, text.front() == '-' ? 1 : 0); // no "-0.00"
    if (text.size() > length)
        return {};
    return std::string(length - text.size(), ' ') + text;
}

// Example: 42 in width 6 with 2 decimals gives " 42.00"; a text wider than the column gives an
// empty string.
std::string formatInteger(std::int64_t value, std::size_t length, std::size_t decimals) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof(buf), value);
    std::string text(buf, res.ptr);
    if (decimals > 0)
        text += "." + std::string(decimals, '0');
    if (text.size() > length)
        return {};
    return std::string(length - text.size(), ' ') + text;
}

// Blank text reads as 0. A leading plus is dropped because from_chars refuses one, and the whole
// text must be consumed.
bool parseDouble(std::string_view text, double& out) {
    text = trimBlanks(text);
    if (text.empty()) {
        out = 0;
        return true;
    }
    if (text.front() == '+')
        text.remove_prefix(1);
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

bool parseInteger(std::string_view text, std::int64_t& out) {
    text = trimBlanks(text);
    if (text.empty()) {
        out = 0;
        return true;
    }
    if (text.front() == '+')
        text.remove_prefix(1);
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    if (res.ec == std::errc() && res.ptr == text.data() + text.size())
        return true;
    // A decimal such as "12.50" is read as a double and cut to 12; the range check keeps the cast
    // within what int64 holds.
    double d = 0;
    if (!parseDouble(text, d) || !(d > -9.2e18 && d < 9.2e18))
        return false;
    out = static_cast<std::int64_t>(d); // toward zero, like the engine's integer read of a decimal column
    return true;
}

// Days since 1899-12-30 for a "YYYYMMDD" date column; 0 for a blank date.
bool parseDateColumn(std::string_view text, double& out) {
    text = trimBlanks(text);
    if (text.empty()) {
        out = 0;
        return true;
    }
    if (text.size() != 8 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    int y = std::stoi(std::string(text.substr(0, 4)));
    int m = std::stoi(std::string(text.substr(4, 2)));
    int d = std::stoi(std::string(text.substr(6, 2)));
    if (m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    // Civil date to day number (Howard Hinnant's algorithm), then shift the epoch to 1899-12-30.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Example: "19700101" gives y 1969, era 4, yoe 369, doy 306, doe 135080 and day 0 of 1970, so
    // the result is 25569, the day count of 1970-01-01 from 1899-12-30.
    const long days1970 = era * 146097L + static_cast<long>(doe) - 719468L;
    out = static_cast<double>(days1970 + 25569L);
    return true;
}

// Canonical paths of the tables held open anywhere in this process, guarded by the mutex, so a
// second open from any thread is refused.
std::mutex g_openMutex;
std::set<std::string> g_openTables;

// The tables this thread holds, in the order it took them; KELVANE_LOCK_TRACE names a file that records
// each table taken while others are held ("held,held -> taken"), to check the lock order.
thread_local std::vector<std::string> t_heldTables;

std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Set by setLockOrder; a table not listed has no rank and is never checked.
std::vector<std::string> g_lockOrder; // lower-case file names, in lock order

std::string lowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The table's position in the lock order, compared without case, or -1 for a table not listed.
int lockRank(const std::string& fileName) {
    const auto it = std::find(g_lockOrder.begin(), g_lockOrder.end(), lowerCase(fileName));
    return it == g_lockOrder.end() ? -1 : static_cast<int>(it - g_lockOrder.begin());
}

// A bare file name lives in ".", so held paths and the checked folder compare alike.
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The tables this thread holds, with their folders.
thread_local std::vector<std::string> t_heldPaths;

// The variable is read once per process. Nothing is written while the thread holds no table, since
// taking the first one cannot break the order. Example line: "a.dbf,b.dbf -> c.dbf".
void traceLockOrder(const std::string& path) {
    static const char* trace = std::getenv("KELVANE_LOCK_TRACE");
    if (!trace || t_heldTables.empty())
        return;
    std::string line;
    for (const auto& held : t_heldTables)
        line += (line.empty() ? "" : ",") + held;
    line += " -> " + baseName(path) + "\n";
    if (FILE* f = std::fopen(trace, "a")) {
        std::fputs(line.c_str(), f);
        std::fclose(f);
    }
}

// Resolves links and relative parts so two spellings of one table give one key; when realpath
// fails, as for a file that does not exist, the path is used as given.
std::string canonical(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string out(real);
    std::free(real);
    return out;
}

// Returns true when the table file itself was replaced (its lock must then be taken again).
bool finishTransactionStage(const std::string& path, const std::string& memoPath, bool writable) {
    // A staged file of a multi-table transaction: its journal decides whether it replaces the table.
    const std::string dbfStaged = path + ".kvtx", fptStaged = memoPath + ".kvtx";
    // No staged file means no transaction left this table unfinished.
    const bool dbfThere = fileExists(dbfStaged), fptThere = fileExists(fptStaged);
    if (!dbfThere && !fptThere)
        return false;
    const std::string folder = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
    // A reader that cannot write can neither finish nor discard the stage, so the open fails
    // instead of reading the old table.
    if (!writable)
        throw EngineError("Table has an unfinished change and cannot be written: " + path);
    // When detail::journalNames reports the table or its memo file, the staged files replace them,
    // memo file first; true is returned only when the table file itself was renamed over, because
    // only then does the held lock belong to a replaced file.
    if (detail::journalNames(folder, path) || detail::journalNames(folder, memoPath)) {
        if (fptThere)
            renameDurable(fptStaged, memoPath);
        if (dbfThere)
            renameDurable(dbfStaged, path);
        return dbfThere;
    }
    ::unlink(dbfStaged.c_str()); // its writer died before the commit: the old table stands
    ::unlink(fptStaged.c_str());
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Parsed content of a table: header, columns, records, memo file.

struct Table::Data {
    unsigned char version = kVersionPlain;
    unsigned char reserved[20] = {}; // header bytes 12..31, kept as found
    std::string headerExtra;         // bytes between the field list terminator and the first record
    std::vector<Field> fields;
    std::unordered_map<std::string, std::size_t> index;
    // Starts at 1: every record begins with its deletion flag byte.
    std::size_t recordSize = 1;
    // The number of records, deleted ones included.
    std::size_t count = 0;
    // One buffer for the table's whole life: read, decrypted and encrypted in place, so that a large table
    // is never copied. It holds room for the encryption header, then the table file's header, then records.
    std::string buf;
    std::size_t base = 0;      // where the table file's header starts in buf
    std::size_t recordsAt = 0; // where the first record starts in buf
    // Made from header byte 29 when the table is read or created.
    std::unique_ptr<CodePage> codePage;
    bool hasMemoFields = false;
    std::string memo; // plain memo file content
    // Replaced by the memo file's own block size when that file is read.
    std::size_t blockSize = kDefaultBlockSize;
    std::unordered_map<std::uint64_t, std::string> memoValues; // changed memo texts by (row, field)

    // Row in the high bits, column in the low 16; a table has fewer than 256 columns, so keys
    // cannot collide: row 3, column 2 gives 0x30002.
    static std::uint64_t memoKey(std::size_t row, std::size_t field) {
        return (static_cast<std::uint64_t>(row) << 16) | field;
    }
    // A pointer into buf; any growth of buf, as in appendBlank, leaves earlier pointers stale.
    char* row(std::size_t r) { return buf.data() + recordsAt + r * recordSize; }
    const char* row(std::size_t r) const { return buf.data() + recordsAt + r * recordSize; }
    // A record is deleted when its flag byte is '*'; a blank flag means live.
    bool deleted(std::size_t r) const { return row(r)[0] == '*'; }
};

namespace {

// Builds an empty table in memory from column specs: names upper-cased and checked, offsets laid
// out after the flag byte, and a zeroed header with room for one descriptor per column and the
// 0x0D terminator, for writeHeader to fill. Three columns put the records at byte 32 + 96 + 1 =
// 129. The language driver goes to header byte 29, which is reserved[17] because reserved starts
// at byte 12.
std::unique_ptr<Table::Data> newData(const std::vector<FieldSpec>& specs, const std::string& path,
                                     unsigned char languageDriver) {
    auto data = std::make_unique<Table::Data>();
    std::size_t offset = 1;
    for (const auto& spec : specs) {
        const std::string name = upper(spec.name);
        if (!validFieldName(name))
            throw EngineError("Invalid column name \"" + spec.name + "\" for table " + path);
        std::string problem =
            checkFieldShape(spec.type, static_cast<std::size_t>(spec.length), static_cast<std::size_t>(spec.decimals));
        // The sign checks matter because the casts to size_t turn a negative width or decimal
        // count into a huge number, and checkFieldShape ignores decimals for most types.
        if (!problem.empty() || spec.length <= 0 || spec.decimals < 0)
            throw EngineError("Column " + name + " of table " + path + ": " +
                              (problem.empty() ? "invalid width" : problem));
        if (data->index.count(name))
            throw EngineError("Column " + name + " is defined twice in table " + path);
        data->index.emplace(name, data->fields.size());
        data->fields.push_back(Field{name, spec.type, static_cast<std::size_t>(spec.length),
                                     static_cast<std::size_t>(spec.decimals), offset});
        offset += static_cast<std::size_t>(spec.length);
        data->hasMemoFields = data->hasMemoFields || spec.type == 'M';
    }
    if (data->fields.empty())
        throw EngineError("A table needs at least one column: " + path);
    // The header stores the record size in 16 bits, and at most 255 columns are allowed.
    if (data->fields.size() > 255 || offset > 65535)
        throw EngineError("Too many or too wide columns for table " + path);
    data->recordSize = offset;
    data->recordsAt = kFileHeader + kFieldDescriptor * data->fields.size() + 1;
    data->buf.assign(data->recordsAt, '\0');
    data->version = data->hasMemoFields ? kVersionMemo : kVersionPlain;
    data->codePage = std::make_unique<CodePage>(languageDriver);
    data->reserved[17] = static_cast<unsigned char>(languageDriver); // header byte 29
    return data;
}

// Parses the table file held in bytes[base, base + size) and keeps `bytes` as the table's buffer.
std::unique_ptr<Table::Data> parseDbf(std::string&& bytes, std::size_t base, std::size_t size,
                                      const std::string& path) {
    // The view starts at base, so the header offsets below count from the table file's first byte,
    // past any encryption header in front.
    const std::string_view b = std::string_view(bytes).substr(base, size);
    if (b.size() < kFileHeader + 1)
        throw EngineError("Table header is truncated: " + path);
    const auto version = static_cast<unsigned char>(b[0]);
    if (version != kVersionPlain && version != kVersionMemo)
        throw EngineError("Not a FoxPro 2.x table (version byte " + std::to_string(version) + "): " + path);
    // Header bytes 4..7 hold the record count, 8..9 the header size and 10..11 the record size.
    const std::size_t count = le32(b, 4);
    const std::size_t headerSize = le16(b, 8);
    const std::size_t recordSize = le16(b, 10);
    if (headerSize < kFileHeader + kFieldDescriptor + 1 || headerSize > b.size())
        throw EngineError("Header size in the table header is invalid: " + path);

    auto data = std::make_unique<Table::Data>();
    data->version = version;
    std::memcpy(data->reserved, b.data() + 12, sizeof(data->reserved));
    std::size_t at = kFileHeader;
    std::size_t offset = 1;
    while (true) {
        if (at >= headerSize)
            throw EngineError("Column list in the table header is not terminated: " + path);
        if (static_cast<unsigned char>(b[at]) == 0x0D)
            break;
        if (at + kFieldDescriptor > headerSize)
            throw EngineError("Column list in the table header is truncated: " + path);
        // Names take 11 bytes; std::string keeps its own terminator after them, so strlen stops at
        // the first NUL or after 11 bytes.
        std::string name(b.data() + at, 11);
        name.resize(std::strlen(name.c_str()));
        const char type = b[at + 11];
        const std::size_t length = static_cast<unsigned char>(b[at + 16]);
        const std::size_t decimals = static_cast<unsigned char>(b[at + 17]);
        if (!validFieldName(name))
            throw EngineError("Invalid column name in table header: " + path);
        name = upper(name);
        std::string problem = checkFieldShape(type, length, decimals);
        if (!problem.empty())
            throw EngineError("Column " + name + " of table " + path + ": " + problem);
        if (data->index.count(name))
            throw EngineError("Column " + name + " appears twice in table " + path);
        data->index.emplace(name, data->fields.size());
        // Decimals are kept only for numeric columns, so other types never carry a stray count.
        data->fields.push_back(Field{name, type, length, type == 'N' || type == 'F' ? decimals : 0, offset});
        data->hasMemoFields = data->hasMemoFields || type == 'M';
        offset += length;
        at += kFieldDescriptor;
    }
    if (data->fields.empty())
        throw EngineError("Table has no columns: " + path);
    if (offset != recordSize)
        throw EngineError("Record size in the table header does not match its columns: " + path);
    if (data->hasMemoFields && version != kVersionMemo)
        throw EngineError("Table has memo columns but no FoxPro memo file marker: " + path);
    // Computed in 64 bits so a huge record count cannot wrap around and pass the size check.
    const std::uint64_t dataBytes = static_cast<std::uint64_t>(count) * recordSize;
    if (headerSize + dataBytes > b.size())
        throw EngineError("Record count in the table header exceeds the file (truncated table): " + path);
    // Bytes between the terminator and the header size are kept as they are and written back by
    // writeHeader.
    data->headerExtra = std::string(b.substr(at + 1, headerSize - at - 1));
    data->recordSize = recordSize;
    data->count = count;
    data->codePage = std::make_unique<CodePage>(static_cast<unsigned char>(b[29]));
    // The read bytes become the table's buffer without a copy.
    data->buf = std::move(bytes);
    data->base = base;
    data->recordsAt = base + headerSize;
    data->buf.resize(data->recordsAt + static_cast<std::size_t>(dataBytes)); // drop the end marker and anything after
    return data;
}

// The block size is big-endian in bytes 6..7; zero is refused because block numbers are multiplied
// by it and rebuilding divides by it.
void parseMemoHeader(Table::Data& data, const std::string& memoPath) {
    if (data.memo.size() < kMemoHeader)
        throw EngineError("Memo file is truncated: " + memoPath);
    const std::size_t blockSize =
        static_cast<unsigned char>(data.memo[6]) << 8 | static_cast<unsigned char>(data.memo[7]);
    if (blockSize == 0)
        throw EngineError("Memo file has an invalid block size: " + memoPath);
    data.blockSize = blockSize;
}

// Writes the table file's header into its place in the buffer (its size never changes for a table).
void writeHeader(Table::Data& data) {
    const std::size_t headerSize = kFileHeader + kFieldDescriptor * data.fields.size() + 1 + data.headerExtra.size();
    // Records follow the header in the same buffer, so a header of another size would overwrite
    // them or leave a gap before them.
    if (headerSize != data.recordsAt - data.base)
        throw EngineError("Internal error: table header changed its size");
    char* out = data.buf.data() + data.base;
    std::memset(out, 0, headerSize);
    out[0] = static_cast<char>(data.version);
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // Bytes 1..3 hold the date of the last change as year since 1900, month and day: 2024 is
    // stored as 124.
    out[1] = static_cast<char>(tm.tm_year % 256); // years since 1900
    out[2] = static_cast<char>(tm.tm_mon + 1);
    out[3] = static_cast<char>(tm.tm_mday);
    putLe32(out, 4, static_cast<std::uint32_t>(data.count));
    putLe16(out, 8, static_cast<std::uint16_t>(headerSize));
    putLe16(out, 10, static_cast<std::uint16_t>(data.recordSize));
    std::memcpy(out + 12, data.reserved, sizeof(data.reserved));
    std::size_t at = kFileHeader;
    for (const auto& f : data.fields) {
        // At most 10 name bytes are copied; the memset left byte 10 as the name's terminating NUL.
        std::memcpy(out + at, f.name.data(), std::min<std::size_t>(f.name.size(), 10));
        out[at + 11] = f.type;
        // Bytes 12..15 of a descriptor hold the column's offset in the record.
        putLe32(out, at + 12, static_cast<std::uint32_t>(f.offset)); // FoxPro's displacement in the record
        out[at + 16] = static_cast<char>(f.length);
        out[at + 17] = static_cast<char>(f.decimals);
        at += kFieldDescriptor;
    }
    // 0x0D ends the column list, as parseDbf expects.
    out[at] = 0x0D;
    std::memcpy(out + at + 1, data.headerExtra.data(), data.headerExtra.size());
}

constexpr std::string_view kEndOfFile = "\x1A";

// The plain table file as pieces of the buffer: header and records, then the end marker.
std::vector<std::string_view> plainPieces(Table::Data& data) {
    writeHeader(data);
    // The header and all records are one slice of the buffer; the end marker is written after them
    // without being appended to the buffer.
    return {std::string_view(data.buf).substr(data.base), kEndOfFile};
}

// A 4-byte column holds a little-endian binary block number; other widths hold it as decimal text,
// and a blank column means no memo.
std::uint64_t memoBlockNumber(const Table::Data& data, const char* raw, const Field& f, const std::string& path) {
    if (f.length == 4) { // Visual FoxPro style binary pointer
        std::string bytes(raw, 4);
        return le32(bytes, 0);
    }
    std::string_view text = trimBlanks(std::string_view(raw, f.length));
    std::uint64_t block = 0;
    if (text.empty())
        return 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), block);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        throw EngineError("Invalid memo pointer in column " + f.name + " of table " + path);
    (void)data;
    return block;
}

std::string readMemoBlock(const Table::Data& data, std::uint64_t block, const Field& f, const std::string& memoPath) {
    if (block == 0)
        return {};
    // Block 0 means no memo. A text block starts with 8 bytes, its type and then its big-endian
    // length: with 64-byte blocks, block 8 starts at byte 512, the length is read from 516..519
    // and the text from 520.
    const std::uint64_t offset = block * data.blockSize;
    if (offset > data.memo.size() || data.memo.size() - offset < 8)
        throw EngineError("Memo pointer of column " + f.name + " points past the end of memo file " + memoPath);
    const std::uint64_t length = be32(data.memo, static_cast<std::size_t>(offset + 4));
    if (length > data.memo.size() - offset - 8)
        throw EngineError("Memo text of column " + f.name + " runs past the end of memo file " + memoPath);
    return data.codePage->toUtf8(
        std::string_view(data.memo).substr(static_cast<std::size_t>(offset + 8), static_cast<std::size_t>(length)));
}

// Builds a compact memo file for the current rows and points the records' memo columns at it.
std::string buildMemoFile(Table::Data& data, const std::function<std::string(std::size_t, std::size_t)>& memoText) {
    const std::size_t bs = data.blockSize;
    std::string out(kMemoHeader, '\0');
    // The first free block follows the 512-byte header, rounded up: with 64-byte blocks the first
    // memo goes to block 8.
    std::size_t next = (kMemoHeader + bs - 1) / bs;
    out.resize(next * bs, '\0');
    for (std::size_t r = 0; r < data.count; ++r) {
        for (std::size_t fi = 0; fi < data.fields.size(); ++fi) {
            const Field& f = data.fields[fi];
            if (f.type != 'M')
                continue;
            std::string text = memoText(r, fi);
            // A width of npos means no cut, so a memo is encoded whole.
            std::string stored =
                data.codePage->isUtf8() ? std::move(text) : data.codePage->fromUtf8(text, std::string::npos);
            char* raw = data.row(r) + f.offset;
            // An empty memo gets a blank pointer and no block.
            if (stored.empty()) {
                std::memset(raw, ' ', f.length);
                continue;
            }
            if (f.length == 4) {
                std::string bytes(4, '\0');
                putLe32(bytes.data(), 0, static_cast<std::uint32_t>(next));
                std::memcpy(raw, bytes.data(), 4);
            } else {
                std::string number = formatInteger(static_cast<std::int64_t>(next), f.length, 0);
                std::memcpy(raw, number.data(), f.length);
            }
            std::size_t start = out.size();
            out.resize(start + 8, '\0');
            putBe32(out, start, 1); // block type 1: text
            putBe32(out, start + 4, static_cast<std::uint32_t>(stored.size()));
            out += stored;
            const std::size_t used = 8 + stored.size();
            // Each text takes whole blocks: 100 bytes plus the 8-byte block header in 64-byte
            // blocks take 2, so the next memo starts 2 blocks later.
            const std::size_t blocks = (used + bs - 1) / bs;
            out.resize(start + blocks * bs, '\0');
            next += blocks;
        }
    }
    // The header gets the next free block and the block size, where parseMemoHeader and a later
    // rebuild read them.
    putBe32(out, 0, static_cast<std::uint32_t>(next));
    out[6] = static_cast<char>((bs >> 8) & 0xFF);
    out[7] = static_cast<char>(bs & 0xFF);
    return out;
}

// Replaces a table's files: a memo file and table file are staged completely before the first rename, and
// the table's staged file is named so that the next open can finish a commit that died between the renames.
void commitFiles(const std::string& dbfPath, const std::vector<std::string_view>* dbf, const std::string& fptPath,
                 const std::vector<std::string_view>* fpt, unsigned mode) {
    // Staged files are only recorded for the transaction, which renames them later; nothing is
    // replaced here.
    if (auto* staging = detail::currentStaging()) {
        // Inside a transaction: staged beside the table, replaced once the journal names them.
        if (fpt) {
            writeDurable(fptPath + ".kvtx", *fpt, mode);
            staging->renames.emplace_back(fptPath + ".kvtx", fptPath);
        }
        if (dbf) {
            writeDurable(dbfPath + ".kvtx", *dbf, mode);
            staging->renames.emplace_back(dbfPath + ".kvtx", dbfPath);
        }
        commitStage("transaction-table-staged");
        return;
    }
    // The memo file is staged as .kvtmp and the table as .kvcommit, and the memo file is replaced
    // first. recoverInterruptedCommit relies on this order: a .kvcommit whose memo .kvtmp is still
    // there means nothing was replaced; without the .kvtmp the memo file already was.
    if (dbf && fpt) {
        const std::string fptTemp = fptPath + ".kvtmp";
        const std::string dbfStaged = dbfPath + ".kvcommit";
        writeDurable(fptTemp, *fpt, mode);
        commitStage("memo-staged");
        writeDurable(dbfStaged, *dbf, mode);
        commitStage("both-staged");
        renameDurable(fptTemp, fptPath);
        commitStage("memo-replaced");
        renameDurable(dbfStaged, dbfPath);
        commitStage("done");
        return;
    }
    // With one file to write, a temporary file and one rename suffice.
    const std::string& path = dbf ? dbfPath : fptPath;
    writeDurable(path + ".kvtmp", dbf ? *dbf : *fpt, mode);
    commitStage("staged");
    renameDurable(path + ".kvtmp", path);
    commitStage("done");
}

// Writes a table that lives only in memory (a new table, or a copy) as plain files.
void writePlain(Table::Data& data, const std::string& path, const std::string& memoPath) {
    const auto dbf = plainPieces(data);
    if (data.hasMemoFields) {
        const std::string fpt = buildMemoFile(data, [&data](std::size_t r, std::size_t f) {
            auto it = data.memoValues.find(Table::Data::memoKey(r, f));
            return it == data.memoValues.end() ? std::string() : it->second;
        });
        // Building the memo file wrote each row's memo pointer into the buffer, so the table
        // pieces are taken again afterwards.
        const auto dbfAgain = plainPieces(data); // memo pointers were just written into the records
        const std::vector<std::string_view> fptPieces{fpt};
        // Files made here get owner-only permissions.
        commitFiles(path, &dbfAgain, memoPath, &fptPieces, 0600);
    } else {
        commitFiles(path, &dbf, {}, nullptr, 0600);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

Table::Table(std::string path) : m_path(std::move(path)), m_memoPath(memoPathFor(m_path)) {}

// A table dropped without close() loses its unwritten changes: forget releases the lock and writes
// nothing.
Table::~Table() {
    forget();
}

// Example: "Data/Jobs.DBF" gives "Data/Jobs.FPT", or "Data/Jobs.fpt" when only that one exists. A
// path without an extension, or whose last dot is in a folder name, gets ".fpt" appended.
std::string Table::memoPathFor(const std::string& dbfPath) {
    const auto dot = dbfPath.rfind('.');
    const auto slash = dbfPath.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return dbfPath + ".fpt";
    const std::string ext = dbfPath.substr(dot + 1);
    const bool upperExt = !ext.empty() && ext[0] >= 'A' && ext[0] <= 'Z';
    std::string candidate = dbfPath.substr(0, dot + 1) + (upperExt ? "FPT" : "fpt");
    if (!fileExists(candidate)) {
        std::string other = dbfPath.substr(0, dot + 1) + (upperExt ? "fpt" : "FPT");
        if (fileExists(other))
            return other;
    }
    return candidate;
}

// A new table uses language driver 0, so its text is stored as UTF-8, and it starts with no rows.
void Table::create(const std::string& path, const std::vector<FieldSpec>& fields) {
    auto data = newData(fields, path, 0);
    writePlain(*data, path, memoPathFor(path));
}

// Only a held lock has registry entries to remove; the per-thread lists lose their latest matching
// entry, searched from the back. The loaded data, sealed bytes, flags and encryption target are
// reset too, so the object can be opened again.
void Table::forget() {
    if (m_lock.held()) {
        std::lock_guard guard(g_openMutex);
        g_openTables.erase(canonical(m_path));
        const auto held = std::find(t_heldTables.rbegin(), t_heldTables.rend(), baseName(m_path));
        if (held != t_heldTables.rend())
            t_heldTables.erase(std::next(held).base());
        const auto heldPath = std::find(t_heldPaths.rbegin(), t_heldPaths.rend(), m_path);
        if (heldPath != t_heldPaths.rend())
            t_heldPaths.erase(std::next(heldPath).base());
    }
    m_lock.release();
    m_data.reset();
    m_sealedDbf.clear();
    m_sealedFpt.clear();
    m_target = -1;
    m_dirty = m_memoDirty = false;
    m_eof = m_bof = true;
    m_pos = 0;
}

// Only a .kvcommit without its memo .kvtmp finishes a commit; leftover .kvtmp files never replaced
// anything and are deleted.
void Table::recoverInterruptedCommit() {
    const std::string staged = m_path + ".kvcommit";
    const std::string fptTemp = m_memoPath + ".kvtmp";
    if (fileExists(staged)) {
        if (fileExists(fptTemp)) {
            ::unlink(staged.c_str()); // the memo file was not replaced yet: the old pair stands
            ::unlink(fptTemp.c_str());
        } else {
            renameDurable(staged, m_path); // the memo file was replaced: finish the pair
        }
    }
    ::unlink((m_path + ".kvtmp").c_str());
    ::unlink(fptTemp.c_str());
}

void Table::open() {
    if (m_lock.held())
        throw EngineError("Table is already open: " + m_path);
    // The in-process check comes before any lock is taken, so a second open in this program fails
    // at once with LockedError.
    const std::string key = canonical(m_path);
    {
        std::lock_guard guard(g_openMutex);
        if (g_openTables.count(key))
            throw LockedError("Table is already open in this program: " + m_path);
    }
    // The order is traced and checked before the lock is taken, while the held lists still name
    // only the tables taken earlier.
    traceLockOrder(m_path);
    detail::checkLockOrder(folderOf(m_path), m_path);
    m_lock.acquire(m_path, lockTimeout());
    {
        std::lock_guard guard(g_openMutex);
        g_openTables.insert(key);
    }
    t_heldTables.push_back(baseName(m_path));
    t_heldPaths.push_back(m_path);
    try {
        // A commit that died between its renames is finished or rolled back; since the table file
        // may have been renamed over, the lock is dropped and taken again on the file now at the
        // path.
        if (fileExists(m_path + ".kvcommit")) {
            recoverInterruptedCommit();
            forget();
            open(); // the table file was replaced: lock the new one
            return;
        }
        if (finishTransactionStage(m_path, memoPathFor(m_path), m_lock.writable())) {
            forget();
            open();
            return;
        }
        // Only a writer removes leftover temporary files.
        if (m_lock.writable())
            recoverInterruptedCommit();
        std::string bytes = readAll(m_lock.fd(), m_path);
        // Encryption is detected for each file separately; close takes the table file's state as
        // the default for both.
        m_dbfEncrypted = isEncrypted(bytes);
        m_memoPath = memoPathFor(m_path);
        std::string memo;
        m_hasMemoFile = readFile(m_memoPath, memo);
        m_fptEncrypted = m_hasMemoFile && isEncrypted(memo);
        // Without a password a sealed table stays locked but unloaded, and every access throws
        // through requireLoaded until setPassword loads it.
        if (m_dbfEncrypted || m_fptEncrypted) {
            m_sealedDbf = std::move(bytes);
            m_sealedFpt = std::move(memo);
            if (!m_password.empty())
                loadPending();
        } else {
            m_sealedDbf = std::move(bytes);
            m_sealedFpt = std::move(memo);
            loadPending();
        }
    } catch (...) {
        forget();
        throw;
    }
}

// Does nothing when already loaded or not open; open also calls it for plain tables.
// decryptInPlace reports where the table file lies in the buffer, and parseDbf takes the buffer
// over from there.
void Table::loadPending() {
    if (m_data || !m_lock.held())
        return;
    std::size_t offset = 0, size = 0;
    decryptInPlace(m_sealedDbf, offset, size, m_password, m_path);
    auto data = parseDbf(std::move(m_sealedDbf), offset, size, m_path);
    if (data->hasMemoFields) {
        if (!m_hasMemoFile)
            throw EngineError("Memo file is missing: " + m_memoPath);
        data->memo = decryptFile(m_sealedFpt, m_password, m_memoPath);
        parseMemoHeader(*data, m_memoPath);
    }
    // The sealed copies are emptied; the parsed data now owns the bytes.
    m_sealedDbf.clear();
    m_sealedFpt.clear();
    m_data = std::move(data);
    goTop();
}

// When the table is open but still sealed, the password is tried at once; a failure releases the
// table, so it must be opened again.
void Table::setPassword(std::string password) {
    m_password = std::move(password);
    if (m_lock.held() && !m_data) {
        try {
            loadPending();
        } catch (...) {
            forget();
            throw;
        }
    }
}

// Only the target is recorded; close writes the files in that form. The value -1, set by forget,
// keeps the form found at open.
void Table::decrypt() {
    m_target = 0;
}
void Table::encrypt() {
    m_target = 1;
}

void Table::requireLoaded() const {
    if (!m_lock.held())
        throw EngineError("Table is not open: " + m_path);
    if (!m_data)
        throw EngineError("Table is encrypted and was opened without its password: " + m_path);
}

void Table::close() {
    if (!m_lock.held())
        return;
    try {
        requireLoaded();
        Data& data = *m_data;
        // With no target the table file's state decides for both files, so a memo file found in
        // the other state is rewritten to match.
        const bool wantEncrypted = m_target == -1 ? m_dbfEncrypted : m_target == 1;
        // The memo file is rebuilt when a memo changed; otherwise it is written only to change its
        // encryption.
        const bool writeFpt = data.hasMemoFields && (m_memoDirty || wantEncrypted != m_fptEncrypted);
        // A rebuilt memo file moves the memo blocks, which changes the records' pointers, so the
        // table file must be written too.
        const bool writeDbf = m_dirty || m_memoDirty || wantEncrypted != m_dbfEncrypted;
        if (writeDbf || writeFpt) {
            if (!m_lock.writable())
                throw EngineError("Table is read-only, changes cannot be written: " + m_path);
            std::string fpt;
            std::vector<std::string_view> fptPieces, dbfPieces;
            SealedParts fptSeal, dbfSeal;
            // Without memo changes, the memo bytes read at open are moved out and written back
            // unchanged.
            if (writeFpt) {
                // Rebuilding the memo file also points the records at their new memo blocks.
                fpt = m_memoDirty ? buildMemoFile(data, [this](std::size_t r, std::size_t f) { return memoAt(r, f); })
                                  : std::move(data.memo);
                if (wantEncrypted) {
                    fptSeal = encryptInPlace(fpt.data(), fpt.size(), m_password);
                    fptPieces = {fptSeal.head, fpt, fptSeal.tail};
                } else {
                    fptPieces = {fpt};
                }
            }
            if (writeDbf) {
                writeHeader(data);
                if (wantEncrypted) {
                    // The end marker goes into the buffer before encryption so it is sealed with
                    // the records.
                    data.buf.push_back(kEndOfFile[0]);
                    char* start = data.buf.data() + data.base;
                    dbfSeal = encryptInPlace(start, data.buf.size() - data.base, m_password);
                    dbfPieces = {dbfSeal.head, std::string_view(data.buf).substr(data.base), dbfSeal.tail};
                } else {
                    dbfPieces = plainPieces(data);
                }
            }
            // The buffers were encrypted in place: the table ends here whatever happens next.
            commitFiles(m_path, writeDbf ? &dbfPieces : nullptr, m_memoPath, writeFpt ? &fptPieces : nullptr,
                        m_lock.mode());
            // The lock is duplicated onto a descriptor the staging owns, because forget below
            // releases the table's own descriptor.
            if (auto* staging = detail::currentStaging()) {
                // The transaction keeps the table locked until its staged files replace the old ones.
                const int kept = ::fcntl(m_lock.fd(), F_DUPFD_CLOEXEC, 0);
                if (kept < 0)
                    throw EngineError("Cannot keep the lock of " + m_path + ": " + std::strerror(errno));
                staging->locks.push_back(kept);
            }
        }
    } catch (...) {
        forget();
        throw;
    }
    // Written or not, the table is released; after in-place encryption the buffer no longer holds
    // readable records.
    forget();
}

void Table::abandon() {
    forget();
}

const std::vector<Field>& Table::fields() const {
    requireLoaded();
    return m_data->fields;
}

std::vector<FieldSpec> Table::fieldSpecs() const {
    std::vector<FieldSpec> out;
    for (const auto& f : fields())
        out.push_back(FieldSpec{f.name, f.type, static_cast<int>(f.length), static_cast<int>(f.decimals)});
    return out;
}

bool Table::hasField(std::string_view name) const {
    requireLoaded();
    return m_data->index.count(upper(name)) > 0;
}

// Deleted rows are counted too.
std::size_t Table::physicalCount() const {
    requireLoaded();
    return m_data->count;
}

std::size_t Table::deletedCount() const {
    requireLoaded();
    std::size_t deleted = 0;
    for (std::size_t r = 0; r < m_data->count; ++r)
        deleted += m_data->deleted(r) ? 1 : 0;
    return deleted;
}

unsigned char Table::languageDriver() const {
    requireLoaded();
    return m_data->reserved[17];
}

// Names are stored upper-case; the exact lookup comes first so an upper-case name needs no
// conversion.
std::size_t Table::fieldIndex(std::string_view name) const {
    requireLoaded();
    auto it = m_data->index.find(std::string(name));
    if (it == m_data->index.end())
        it = m_data->index.find(upper(name));
    if (it == m_data->index.end())
        throw EngineError("Column " + std::string(name) + " does not exist in table " + m_path);
    return it->second;
}

const Field& Table::field(std::string_view name) const {
    return m_data->fields[fieldIndex(name)];
}

// The cursor lands on the first live row; with none it stands at the row count with both eof and
// bof set.
void Table::goTop() {
    requireLoaded();
    const Data& d = *m_data;
    m_pos = 0;
    while (m_pos < d.count && d.deleted(m_pos))
        ++m_pos;
    m_eof = m_pos >= d.count;
    m_bof = m_eof;
}

void Table::goBottom() {
    requireLoaded();
    const Data& d = *m_data;
    std::size_t p = d.count;
    while (p > 0 && d.deleted(p - 1))
        --p;
    if (p == 0) {
        m_pos = d.count;
        m_eof = m_bof = true;
        return;
    }
    m_pos = p - 1;
    m_eof = m_bof = false;
}

// Forward steps skip deleted rows and stop at eof with the cursor at the row count; backward steps
// past the first live row go to the top and set bof. Example: rows 0 and 2 live, 1 deleted:
// skip(1) from 0 lands on 2, skip(1) again reaches eof at 3, and skip(-1) returns to 2.
void Table::skip(long rows) {
    requireLoaded();
    const Data& d = *m_data;
    for (; rows > 0 && !m_eof; --rows) {
        std::size_t p = m_pos + 1;
        while (p < d.count && d.deleted(p))
            ++p;
        m_pos = std::min(p, d.count);
        m_eof = p >= d.count;
        m_bof = false;
    }
    for (; rows < 0; ++rows) {
        // At eof the cursor is at the row count, so the search starts from the last row.
        std::size_t p = std::min(m_pos, d.count);
        bool found = false;
        while (p > 0) {
            --p;
            if (!d.deleted(p)) {
                found = true;
                break;
            }
        }
        if (!found) {
            goTop();
            m_bof = true;
            return;
        }
        m_pos = p;
        m_eof = m_bof = false;
    }
}

bool Table::isDeleted() const {
    requireLoaded();
    return m_pos < m_data->count && m_data->deleted(m_pos);
}

// At eof the cursor stands at the row count, so no row is current.
void Table::requireRow(const char* what) const {
    requireLoaded();
    if (m_pos >= m_data->count)
        throw EngineError(std::string("No current row to ") + what + " in table " + m_path);
}

// No checks here: callers establish a current row first.
std::string_view Table::raw(const Field& f) const {
    return std::string_view(m_data->row(m_pos) + f.offset, f.length);
}

// Exactly f.length bytes are copied, so callers pass text already padded or cut to that width.
void Table::setRaw(const Field& f, std::string_view bytes) {
    std::memcpy(m_data->row(m_pos) + f.offset, bytes.data(), f.length);
    m_dirty = true;
}

// Blank text reads as 0. Character and numeric columns are both parsed as numbers; memo and date
// columns are refused.
std::int64_t Table::getInteger(std::string_view name) const {
    requireRow("read");
    const Field& f = field(name);
    const std::string_view text = raw(f);
    std::int64_t value = 0;
    switch (f.type) {
    case 'L':
        return getLogical(name) ? 1 : 0;
    case 'M':
    case 'D':
        throw EngineError("Column " + f.name + " of table " + m_path + " is not numeric");
    default:
        if (!parseInteger(text, value))
            throw EngineError("Column " + f.name + " of table " + m_path + " holds no valid number");
        return value;
    }
}

// A date column gives its day count from 1899-12-30, the scale of a 10-decimal date-time column.
double Table::getDouble(std::string_view name) const {
    requireRow("read");
    const Field& f = field(name);
    double value = 0;
    bool ok = true;
    switch (f.type) {
    case 'L':
        return getLogical(name) ? 1.0 : 0.0;
    case 'M':
        throw EngineError("Column " + f.name + " of table " + m_path + " is not numeric");
    case 'D':
        ok = parseDateColumn(raw(f), value);
        break;
    default:
        ok = parseDouble(raw(f), value);
        // Ten decimals hold a date-time, far finer than the millisecond it was written at: read it back at
        // that millisecond, so that 23:59 written is 23:59 read.
        if (ok && f.decimals == kDateTimeDecimals)
            value = RoundToMillisecond(value);
    }
    if (!ok)
        throw EngineError("Column " + f.name + " of table " + m_path + " holds no valid number");
    return value;
}

bool Table::getLogical(std::string_view name) const {
    requireRow("read");
    const Field& f = field(name);
    if (f.type != 'L')
        throw EngineError("Column " + f.name + " of table " + m_path + " is not logical");
    const char c = raw(f)[0];
    // T, t, Y and y mean true; anything else, a blank included, means false.
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

// Character text loses only trailing padding, so leading blanks survive; other types lose padding
// on both sides and are not converted through the code page.
std::string Table::getString(std::string_view name) const {
    requireRow("read");
    const std::size_t fi = fieldIndex(name);
    const Field& f = m_data->fields[fi];
    switch (f.type) {
    case 'M':
        return memoAt(m_pos, fi);
    case 'L':
        return getLogical(name) ? "T" : "F";
    case 'C': {
        std::string_view text = trimTrailing(raw(f));
        return m_data->codePage->toUtf8(text);
    }
    default:
        return std::string(trimBlanks(raw(f)));
    }
}

// A memo changed since loading is served from memory; otherwise its block is read from the memo
// file.
std::string Table::memoAt(std::size_t row, std::size_t fi) const {
    const Data& d = *m_data;
    auto it = d.memoValues.find(Data::memoKey(row, fi));
    if (it != d.memoValues.end())
        return it->second;
    const Field& f = d.fields[fi];
    return readMemoBlock(d, memoBlockNumber(d, d.row(row) + f.offset, f, m_path), f, m_memoPath);
}

bool Table::memoEmpty(std::string_view name) const {
    return getMemo(name).empty();
}

std::string Table::getMemo(std::string_view name) const {
    requireRow("read");
    const std::size_t fi = fieldIndex(name);
    if (m_data->fields[fi].type != 'M')
        throw EngineError("Column " + m_data->fields[fi].name + " of table " + m_path + " is not a memo");
    return memoAt(m_pos, fi);
}

// The text stays in memory until close rebuilds the memo file; both flags are set so close writes
// both files.
void Table::setMemo(std::size_t row, std::size_t fi, std::string value) {
    m_data->memoValues[Data::memoKey(row, fi)] = std::move(value);
    m_memoDirty = true;
    m_dirty = true;
}

// Only checks that a row is current; changes go straight into the buffer.
void Table::edit() {
    requireRow("edit");
}

// The new record is all blanks, so its flag marks it live and each column reads as blank.
// Appending may reallocate the buffer, and the count is bounded by its 32-bit header field.
void Table::appendBlank() {
    requireLoaded();
    Data& d = *m_data;
    if (d.count >= 0xFFFFFFFFu)
        throw EngineError("Table is full: " + m_path);
    d.buf.append(d.recordSize, ' ');
    ++d.count;
    m_pos = d.count - 1;
    m_eof = m_bof = false;
    m_dirty = true;
}

// Numeric columns get the integer with zero decimals appended; logical columns take nonzero as
// true; other types get the decimal text through replaceString.
void Table::replaceInteger(std::string_view name, std::int64_t value) {
    requireRow("change");
    const Field& f = field(name);
    switch (f.type) {
    case 'N':
    case 'F': {
        std::string text = formatInteger(value, f.length, f.decimals);
        if (text.empty())
            throw EngineError("Value " + std::to_string(value) + " does not fit column " + f.name + " of table " +
                              m_path);
        setRaw(f, text);
        return;
    }
    case 'L':
        replaceLogical(name, value != 0);
        return;
    default:
        replaceString(name, std::to_string(value));
    }
}

void Table::replaceDouble(std::string_view name, double value) {
    requireRow("change");
    const Field& f = field(name);
    switch (f.type) {
    case 'N':
    case 'F': {
        std::string text = formatNumber(value, f.length, f.decimals);
        if (text.empty())
            throw EngineError("Value does not fit column " + f.name + " of table " + m_path);
        setRaw(f, text);
        return;
    }
    case 'L':
        replaceLogical(name, value != 0);
        return;
    // Other types get the shortest text that reads back as the same double.
    default: {
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof(buf), value);
        replaceString(name, std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
    }
    }
}

void Table::replaceLogical(std::string_view name, bool value) {
    requireRow("change");
    const Field& f = field(name);
    if (f.type != 'L') {
        replaceString(name, value ? "T" : "F");
        return;
    }
    setRaw(f, value ? "T" : "F");
}

// Character text is encoded, cut to the width without splitting a character, then padded with
// blanks: "ab" in a 5-wide column is stored as "ab   ".
void Table::replaceString(std::string_view name, std::string_view value) {
    requireRow("change");
    const std::size_t fi = fieldIndex(name);
    const Field& f = m_data->fields[fi];
    switch (f.type) {
    case 'M':
        setMemo(m_pos, fi, std::string(value));
        return;
    case 'C': {
        std::string text = m_data->codePage->fromUtf8(value, f.length);
        text.resize(f.length, ' ');
        setRaw(f, text);
        return;
    }
    case 'L': {
        std::string_view v = trimBlanks(value);
        // Blank text is false; T, t, Y, y and 1 mean true.
        const char c = v.empty() ? 'F' : v[0];
        replaceLogical(name, c == 'T' || c == 't' || c == 'Y' || c == 'y' || c == '1');
        return;
    }
    case 'D': {
        // Date text is stored as given, cut or blank-padded to 8 bytes.
        std::string text(trimBlanks(value));
        text.resize(8, ' ');
        setRaw(f, text);
        return;
    }
    default: {
        double number = 0;
        if (!parseDouble(value, number))
            throw EngineError("\"" + std::string(value) + "\" is not a number for column " + f.name + " of table " +
                              m_path);
        replaceDouble(name, number);
    }
    }
}

// Changes already live in the buffer; nothing is written before close.
void Table::commit() {
    requireLoaded();
}

// Only the flag byte changes; pack removes the row.
void Table::markDeleted() {
    requireRow("delete");
    m_data->row(m_pos)[0] = '*';
    m_dirty = true;
}

// Compacts live rows to the front. Memo texts are gathered under their new row numbers before rows
// move, because memoAt reads the pointer from the row. Example: rows A, *B, C keep A at 0 and move
// C to 1, with C's memos keyed by row 1.
void Table::pack() {
    requireLoaded();
    Data& d = *m_data;
    std::unordered_map<std::uint64_t, std::string> memos;
    std::size_t out = 0;
    for (std::size_t r = 0; r < d.count; ++r) {
        if (d.deleted(r))
            continue;
        if (d.hasMemoFields)
            for (std::size_t fi = 0; fi < d.fields.size(); ++fi)
                if (d.fields[fi].type == 'M')
                    memos[Data::memoKey(out, fi)] = memoAt(r, fi);
        if (out != r) // rows move forward only, so a row is read before its place is reused
            std::memmove(d.row(out), d.row(r), d.recordSize);
        ++out;
    }
    // With no deleted rows, buffer, memos and flags stay untouched.
    if (out == d.count)
        return; // nothing was marked deleted
    d.count = out;
    d.buf.resize(d.recordsAt + out * d.recordSize);
    if (d.hasMemoFields) {
        d.memoValues = std::move(memos); // every memo text now lives in memory; the memo file is rebuilt
        m_memoDirty = true;
    }
    m_dirty = true;
    goTop();
}

// Sources are gathered first, so copies appended below that also match are not copied again. Each
// copy gets newValue in the column and memo texts of its own, then adjust runs with the cursor on
// it; the cursor is not restored afterwards.
std::size_t Table::appendCopiesWhere(std::string_view name, std::int64_t value, std::int64_t newValue,
                                     const std::function<void(Table&)>& adjust) {
    requireLoaded();
    const std::size_t match = fieldIndex(name);
    const std::string column = m_data->fields[match].name;
    std::vector<std::size_t> sources;
    for (std::size_t r = 0; r < m_data->count; ++r) {
        if (m_data->deleted(r))
            continue;
        m_pos = r;
        if (getInteger(column) == value)
            sources.push_back(r);
    }
    for (std::size_t r : sources) {
        appendBlank();
        Data& d = *m_data; // appendBlank may have moved the buffer
        std::memcpy(d.row(m_pos), d.row(r), d.recordSize);
        if (d.hasMemoFields)
            for (std::size_t fi = 0; fi < d.fields.size(); ++fi)
                if (d.fields[fi].type == 'M')
                    setMemo(m_pos, fi, memoAt(r, fi)); // the copy gets memo blocks of its own
        replaceInteger(column, newValue);
        if (adjust)
            adjust(*this);
    }
    return sources.size();
}

// Writes the live rows whose column equals value into a new table at destPath with the same
// columns, language driver and memo block size, and returns their number. Rows are copied raw;
// writePlain's memo build rewrites their memo pointers from the gathered texts. The cursor is
// restored.
std::size_t Table::copyRowsWhere(const std::string& destPath, std::string_view name, std::int64_t value) {
    requireLoaded();
    const std::size_t match = fieldIndex(name);
    Data& d = *m_data;
    auto copy = newData(fieldSpecs(), destPath, d.reserved[17]);
    copy->blockSize = d.blockSize;
    std::vector<std::pair<std::size_t, std::size_t>> memoSources;
    const std::size_t savedPos = m_pos;
    for (std::size_t r = 0; r < d.count; ++r) {
        if (d.deleted(r))
            continue;
        m_pos = r;
        if (getInteger(d.fields[match].name) != value)
            continue;
        copy->buf.append(d.row(r), d.recordSize);
        if (d.hasMemoFields)
            for (std::size_t fi = 0; fi < d.fields.size(); ++fi)
                if (d.fields[fi].type == 'M')
                    copy->memoValues[Data::memoKey(copy->count, fi)] = memoAt(r, fi);
        ++copy->count;
    }
    m_pos = savedPos;
    writePlain(*copy, destPath, memoPathFor(destPath));
    return copy->count;
}

// Appends every live row of the table at sourcePath, filling the columns both tables share by
// name; the source is opened with this table's password. A logical column takes a logical or a
// nonzero number, a numeric column a number unless the source column is text or memo, anything
// else text. An EngineError returns false, and rows appended before it stay.
bool Table::appendFrom(const std::string& sourcePath) {
    requireLoaded();
    try {
        Table source(sourcePath);
        source.open();
        source.setPassword(m_password);
        std::vector<std::pair<std::size_t, std::string>> common; // our column index, source column name
        for (std::size_t fi = 0; fi < m_data->fields.size(); ++fi)
            if (source.hasField(m_data->fields[fi].name))
                common.emplace_back(fi, m_data->fields[fi].name);
        for (source.goTop(); !source.eof(); source.skip()) {
            appendBlank();
            for (const auto& [fi, name] : common) {
                const Field& f = m_data->fields[fi];
                const char srcType = source.field(name).type;
                if (f.type == 'L')
                    replaceLogical(name, srcType == 'L' ? source.getLogical(name) : source.getInteger(name) != 0);
                else if ((f.type == 'N' || f.type == 'F') && srcType != 'C' && srcType != 'M')
                    replaceDouble(name, source.getDouble(name));
                else
                    replaceString(name, source.getString(name));
            }
        }
        // abandon releases the source without writing it.
        source.abandon();
        return true;
    } catch (const EngineError&) {
        return false;
    }
}

// Names are stored lower-case, so ranks compare without case.
void setLockOrder(std::vector<std::string> tableFileNames) {
    for (auto& name : tableFileNames)
        name = lowerCase(name);
    g_lockOrder = std::move(tableFileNames);
}

// The check is on when the environment variable exists, read once per process; a table not in the
// order is never checked. An empty path stands for the folder's kvtx.lock, ranked below all
// tables, so it must be taken before any listed table of that folder. Example: with the order
// a.dbf, b.dbf, taking a.dbf while the same folder's b.dbf is held throws.
void detail::checkLockOrder(const std::string& folder, const std::string& path) {
    static const bool check = std::getenv("KELVANE_LOCK_ORDER_CHECK") != nullptr;
    if (!check)
        return;
    const int rank = path.empty() ? -2 : lockRank(baseName(path));
    if (rank == -1)
        return;
    for (const auto& held : t_heldPaths) {
        if (folderOf(held) != folder)
            continue;
        const int heldRank = lockRank(baseName(held));
        if (heldRank >= rank && heldRank >= 0)
            throw EngineError("Lock order broken: " + (path.empty() ? folder + "/kvtx.lock" : path) +
                              " is taken while " + held + " is held");
    }
}

} // namespace kelvane::dbf
