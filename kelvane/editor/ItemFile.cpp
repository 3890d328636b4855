/*
 * Reads and writes an item file: an [ITEM] section of KEY=value lines that map to the schedule
 * record's columns, plus optional [REQUIRED_AND], [REQUIRED_OR], [EXCLUDE_DATES] and
 * [CUSTOM_DATES] list sections. ApplyItemFile checks the raw bytes, then the section layout, then
 * each key's value by column kind, then rules between fields, all on a copy of the record that
 * replaces the caller's only when nothing was refused. ParseItemFileLists reads the list sections
 * from the same text in a separate line-by-line pass and likewise replaces the caller's lists only
 * on success. ItemFileText and ItemFileListsText write the matching text back, so a written file
 * reads back through the two parsers.
 */
#include "ItemFile.h"

#include "IniFile.h"
#include "TableLayouts.h"
#include "Words.h"
#include "editor/FreeSpace.h"
#include "editor/ItemSave.h"
#include "editor/RequiredFiles.h"
#include "store/ItemText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <tuple>
#include <variant>

namespace kelvane {

namespace {

std::string where(const std::string& key, int line) {
    // Builds "KEY on line N" for error messages.
    return key + " on line " + std::to_string(line);
}

bool parseInt(const std::string& text, long long& out) {
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars takes no leading blank or '+', and the whole text must be consumed: "12" passes,
    // "12a" and " 12" fail; a number past long long fails with result_out_of_range.
    return !text.empty() && res.ec == std::errc() && res.ptr == text.data() + text.size();
}

bool parseTime(const std::string& text, double& out) {
    // "HH:MM" with digits only: no signs or blanks inside.
    auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    // Exactly five characters: "7:30" and "07:30 " are refused.
    if (text.size() != 5 || !digit(0) || !digit(1) || text[2] != ':' || !digit(3) || !digit(4))
        return false;
    // For "07:30", h = 0*10+7 = 7 and m = 3*10+0 = 30; "24:00" and "12:60" are then refused by the
    // range test.
    const int h = (text[0] - '0') * 10 + (text[1] - '0');
    const int m = (text[3] - '0') * 10 + (text[4] - '0');
    if (h > 23 || m > 59)
        return false;
    out = EncodeTime(h, m);
    return true;
}

// The most a value may hold: a character column's width; the description box's 16384 for the memo.
int columnWidth(const std::string& column) {
    // Scans the delivered table's field list on every call; a memo field ('M') reports 16384 and a
    // name not found reports 0.
    for (const auto& f : findDeliveredTable("ScheduleTable.dbf")->fields)
        if (f.name == column)
            return f.type == 'M' ? 16384 : f.length;
    return 0;
}

// Ranges the editor's controls allow; nullopt when the value is fine.
std::optional<std::string> outOfRange(const std::string& column, long long v) {
    struct Limit {
        const char* column;
        long long lo, hi;
        const char* what;
    };
    // Per-column limits are tested first; columns absent from this table get only the general
    // checks below.
    static const Limit limits[] = {
        {"TYP_SC", 0, 66, "a schedule type from 0 to 66"},
        {"REC_NO", 0, 2147483647, "a record number, 0 or more"},
        {"REV_NO", 0, 2147483647, "a number of revisions, 0 or more"},
        {"TTL_EXECS", 0, 2147483647, "a number of launches, 0 or more"},
        {"TTL_MISSED", 0, 2147483647, "a number of runs, 0 or more"},
        {"TTL_GOOD", 0, 2147483647, "a number of launches, 0 or more"},
        {"TTL_ERRS", 0, 2147483647, "a number of launches, 0 or more"},
        {"TI_QTY", 1, 365, "an interval quantity from 1 to 365"},
        {"TI_UNIT", 1, 5, "an interval unit from 1 (minutes) to 5 (four weeks)"},
        {"O_WK_DAY", 1, 7, "a weekday from 1 (Sunday) to 7 (Saturday)"},
        {"O_MT_DAY", 1, 31, "a day of the month from 1 to 31"},
        {"O_YR_MT", 1, 12, "a month from 1 to 12"},
        {"O_YR_DAY", 1, 31, "a day of the month from 1 to 31"},
        {"MAXRUNTIME", 0, 2147483647, "a number of seconds, 0 or more"},
        {"MAX_LOG", 0, 99999, "a number of log entries from 0 to 99999"},
        {"MAX_PRUNS", 0, 99999, "a number of runs from 0 to 99999"},
        {"TTLPRERUN", 0, 2147483647, "a number of runs, 0 or more"},
        {"RESTARTS", 0, 2147483647, "a number of launches, 0 or more"},
        {"DELAYSECS", 0, 2147483647, "a number of seconds, 0 or more"},
        {"GDSMINUTES", 0, 1440, "a grace window from 1 to 1440 minutes, or 0 for the usual five"},
    };
    for (const auto& l : limits)
        if (column == l.column && (v < l.lo || v > l.hi))
            return std::string("must be ") + l.what;
    // Every integer column must fit a signed 32-bit value, whatever its own limit.
    if (v < -2147483648LL || v > 2147483647LL)
        return std::string("is too large");
    // The sign counts as a digit: -5 is two characters. With a width of 3, 1000 ("1000", four
    // characters) is refused; a width of 0 refuses every value.
    if (static_cast<int>(std::to_string(v).size()) > columnWidth(column))
        return "does not fit the " + std::to_string(columnWidth(column)) + " digits its column holds";
    return std::nullopt;
}

std::optional<std::string> checkText(const std::string& column, const std::string& v) {
    auto oneOf = [&](std::initializer_list<const char*> allowed) {
        for (const char* a : allowed)
            if (v == a)
                return true;
        return false;
    };
    if (column == "SHOWOPTS" && !oneOf({"0", "1", "2", "3", "4", "5"}))
        return "must be a display option from 0 to 5";
    if (column == "WAV_PLAY" && !oneOf({"a", "b"}))
        return "must be b (play before the run) or a (play during it)";
    // A prefix test, so every column whose name starts with TR_EXCLUE takes Y or N.
    if (column.rfind("TR_EXCLUE", 0) == 0 && !oneOf({"Y", "N"}))
        return "must be Y or N";
    if (column == "ADMIN_UPDT" && !oneOf({"Y", "N", ""}))
        return "must be Y or N";
    if (column == "O_DAY_EXCL") {
        // Tracks weekday digits so "135" passes but "113" or "8" is refused.
        std::array<bool, 7> seen{};
        for (char c : v) {
            if (c < '1' || c > '7' || seen[c - '1'])
                return "must be the digits of the weekdays to exclude, 1 (Sunday) to 7 (Saturday), each once";
            seen[c - '1'] = true;
        }
        if (AllDaysExcluded(seen))
            return kAllDaysExcludedMessage;
    }
    if ((column == "MN_W_MEGS" || column == "MN_MG_DR1") && !IsMegabyteText(v))
        return "must be a number of megabytes (digits only, at most 18) or empty";
    // Unlike the integer check, a width of 0 here skips the length test.
    const int width = columnWidth(column);
    if (width > 0 && static_cast<int>(v.size()) > width)
        return "is longer than the " + std::to_string(width) + " bytes its column holds";
    return std::nullopt;
}

} // namespace

// Columns the save sets itself; ApplyItemFile checks their values but writes them into a throwaway
// record.
bool IsSaveManagedColumn(std::string_view column) {
    return column == "REC_NO" || column == "REV_NO" || column == "AUTH_DT" || column == "ADMIN_UPDT" ||
           column == "LST_RUN_DT";
}

namespace {

// The first line that is not UTF-8 text or holds a control byte other than a tab; 0 when there is none.
int firstBadLine(std::string_view text) {
    // Lines are counted from 1 over the same split as ItemFileLines, so the number matches the
    // user's editor; a CR before the newline is already removed and so does not count as a control
    // byte.
    int line = 0;
    for (std::string_view l : ItemFileLines(text)) {
        ++line;
        if (!isValidUtf8(l))
            return line;
        for (unsigned char c : l)
            if ((c < 0x20 && c != '\t') || c == 0x7f)
                return line;
    }
    return 0;
}

} // namespace

// Splits on '\n' and drops one trailing '\r' per line: "a\r\n\nb" gives "a", "" and "b"; a final
// newline adds no empty line, and empty text gives no lines.
std::vector<std::string_view> ItemFileLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::optional<std::string> ApplyItemFile(std::string_view text, TSchedRecord& record, std::vector<std::string>* given) {
    // The byte check runs on the raw text before any INI parsing, so a bad line is reported
    // whatever section it is in.
    if (const int bad = firstBadLine(text))
        return "Line " + std::to_string(bad) + " of the item file is not UTF-8 text or holds a control character";
    const IniFile ini = IniFile::fromText(text);
    if (!ini.hasSection("ITEM"))
        return std::string("The item file has no [ITEM] section");
    {
        int seen = 0, line = 0;
        bool inSection = false;
        for (const std::string& l : ini.lines()) {
            ++line;
            // Section names are compared without case, so [item] after [ITEM] counts as the second
            // one.
            if (IniFile::headerOf(l) && equalsNoCase(*IniFile::headerOf(l), "ITEM") && ++seen == 2)
                return "The item file has a second [ITEM] section, on line " + std::to_string(line);
            inSection = inSection || IniFile::sectionOf(l);
            // Text before the first section belongs to none: a key there would be dropped without a word.
            if (!inSection && !trimmed(l).empty() && !isItemFileComment(l))
                return "Line " + std::to_string(line) + " of the item file comes before its first section";
        }
    }
    // Returns the first line of [ITEM] that is not a KEY=value pair; 0 means every line is one.
    if (const int stray = firstLineWithoutKey(ini, "ITEM"))
        return "Line " + std::to_string(stray) +
               " of section [ITEM] is not KEY=value (a comment line begins with ; or #)";
    // Maps each column name to the line that set it, both for duplicate detection and for line
    // numbers in the later cross-field messages.
    std::map<std::string, int> lines;
    // Works on a copy so any refusal below leaves the caller's record exactly as it was; keys the
    // file omits keep the record's current values.
    TSchedRecord r = record;
    // Keys the save decides are checked like the others, then left in here.
    TSchedRecord ignored;
    for (const auto& entry : ini.entries("ITEM")) {
        if (isItemFileComment(entry.key))
            continue;
        const ColumnBinding* column = findScheduleColumn(entry.key);
        if (!column)
            return "Unknown key " + where(entry.key, entry.line);
        const std::string name = column->column;
        // Duplicates are found by the resolved column name, so two keys that resolve to one column
        // are refused as a repeat.
        if (auto seen = lines.find(name); seen != lines.end())
            return "The key " + name + " is given twice, on lines " + std::to_string(seen->second) + " and " +
                   std::to_string(entry.line);
        lines[name] = entry.line;
        std::string value;
        if (!unquoteItemValue(entry.value, value))
            return "Unreadable quoted value of " + where(name, entry.line);
        // Filled as keys are read, so after a refusal `given` holds the keys up to and including
        // the refused one.
        if (given)
            given->push_back(name);
        TSchedRecord& target = IsSaveManagedColumn(name) ? ignored : r;
        std::optional<std::string> problem;
        const char* expected = nullptr;
        switch (column->kind) {
        case ColumnKind::Integer: {
            long long v = 0;
            if (!parseInt(value, v))
                expected = "a whole number";
            else if (!(problem = outOfRange(name, v)))
                std::visit(
                    [&](auto m) {
                        using T = std::remove_cvref_t<decltype(target.*m)>;
                        // Only integral, non-bool members take the value, cast after the range
                        // check above so it cannot be truncated.
                        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
                            target.*m = static_cast<T>(v);
                    },
                    column->member);
            break;
        }
        case ColumnKind::Number: {
            double v = 0;
            auto res = std::from_chars(value.data(), value.data() + value.size(), v);
            // from_chars also reads "1e5", "inf" and "nan"; the finite test refuses the last two,
            // and the range is 0 inclusive to 1e19 exclusive.
            if (value.empty() || res.ec != std::errc() || res.ptr != value.data() + value.size() || !std::isfinite(v) ||
                v < 0 || v >= 1e19)
                expected = "a number from 0 to 10^19";
            else
                target.*std::get<double TSchedRecord::*>(column->member) = v;
            break;
        }
        case ColumnKind::DateTime: {
            double v = 0;
            // Sixteen characters is the length of "YYYY-MM-DD HH:MM", so a bare date is refused
            // even where the parser would accept it.
            if (!ParseIsoDateTime(value, v) || value.size() < 16)
                expected = "a date and time that exists, as YYYY-MM-DD HH:MM or YYYY-MM-DD HH:MM:SS (years 1 to 9999)";
            else
                target.*std::get<double TSchedRecord::*>(column->member) = v;
            break;
        }
        case ColumnKind::TimeOfDay: {
            double v = 0;
            if (!parseTime(value, v))
                expected = "a time of day as HH:MM";
            else
                target.*std::get<double TSchedRecord::*>(column->member) = v;
            break;
        }
        case ColumnKind::Logical:
            // Only a single Y or N in either case; "yes" or "1" is refused.
            if (value == "Y" || value == "y")
                target.*std::get<bool TSchedRecord::*>(column->member) = true;
            else if (value == "N" || value == "n")
                target.*std::get<bool TSchedRecord::*>(column->member) = false;
            else
                expected = "Y or N";
            break;
        case ColumnKind::Text:
            // A text column takes one line; the check then falls through to the memo case for the
            // column-specific and length checks, while a memo value may keep its line breaks.
            if (containsControlCharacter(value)) {
                problem = "holds a line break, a tab or another control character; this key takes one line";
                break;
            }
            [[fallthrough]];
        case ColumnKind::Memo:
            if (!(problem = checkText(name, value)))
                target.*std::get<std::string TSchedRecord::*>(column->member) = value;
            break;
        }
        // `expected` means the value could not be read as its kind; `problem` means it was read
        // but broke a column rule, and each gets its own message form.
        if (expected)
            return "The value \"" + value + "\" of " + where(name, entry.line) + " is not " + expected;
        if (problem)
            return "The value of " + where(name, entry.line) + " " + *problem;
    }
    // The disk-space dialog refuses a drive without its megabytes, and megabytes without their drive.
    if (trimmed(r.DRIVE1).empty() != trimmed(r.MN_MG_DR1).empty()) {
        // Names the key that is set, with its line only if that key came from the file and not
        // from the record; for example DRIVE1 given with MN_MG_DR1 empty reports DRIVE1.
        const char* key = trimmed(r.DRIVE1).empty() ? "MN_MG_DR1" : "DRIVE1";
        return std::string(key) + (lines.count(key) ? " on line " + std::to_string(lines[key]) : std::string()) +
               ": a minimum free space on a user defined drive needs both DRIVE1 (a folder on that drive) and "
               "MN_MG_DR1 (the megabytes)";
    }
    // Keys the save would overwrite are refused rather than dropped without a word.
    auto lineOf = [&](const char* key) {
        return std::string(key) + (lines.count(key) ? " on line " + std::to_string(lines[key]) : std::string());
    };
    // Checked only when the file itself gives O_DAY_EXCL, against the final TYP_SC and TI_UNIT,
    // which may come from the record.
    if (lines.count("O_DAY_EXCL") && !r.O_DAY_EXCL.empty() &&
        !(r.TYP_SC == 1 || (r.TYP_SC == 5 && r.TI_UNIT >= 1 && r.TI_UNIT <= 3)))
        return lineOf("O_DAY_EXCL") + ": weekdays are excluded only for daily items (TYP_SC=1) and intervals of "
                                      "minutes, hours or days (TYP_SC=5 with TI_UNIT 1 to 3); this item would lose "
                                      "them";
    // For example MAXRUNTIME=0 requires INFINIWAIT=Y, and MAXRUNTIME=60 requires INFINIWAIT=N.
    if (lines.count("INFINIWAIT") && r.INFINIWAIT != (r.MAXRUNTIME <= 0))
        return lineOf("INFINIWAIT") + ": follows MAXRUNTIME (Y when MAXRUNTIME is 0, no time limit; N otherwise)";
    if (lines.count("PREC_EXIST") && r.PREC_EXIST != (r.FEXIST_AND || r.FEXIST_OR))
        return lineOf("PREC_EXIST") + ": follows FEXIST_AND and FEXIST_OR (Y when either is Y)";
    if (r.TYP_SC == 4 && r.O_YR_DAY > DaysInMonthOf(r.O_YR_MT, 2000))
        return "The value of " + where("O_YR_DAY", lines.count("O_YR_DAY") ? lines["O_YR_DAY"] : 0) +
               " is not a day of month " + std::to_string(r.O_YR_MT);
    if (auto range = CheckTimeRanges(r)) {
        // CheckTimeRanges gives the number of the range at fault, which names the key, for example
        // 2 gives TR_EXCLU2T.
        const std::string key = "TR_EXCLU" + std::to_string(range->first) + "T";
        return key + (lines.count(key) ? " on line " + std::to_string(lines[key]) : std::string()) + ": " +
               range->second;
    }
    // Reached only when every check passed, so the caller's record changes all at once or not at
    // all.
    record = r;
    return std::nullopt;
}

std::string ItemFileText(const TSchedRecord& record) {
    std::string text = "[ITEM]\n";
    // Writes every column in table order, save-managed ones included, each value quoted by
    // quoteItemValue.
    for (const auto& column : scheduleColumns())
        text += std::string(column.column) + "=" + quoteItemValue(columnText(column, record)) + "\n";
    return text;
}

namespace {

constexpr const char* kRequiredAnd = "REQUIRED_AND";
constexpr const char* kRequiredOr = "REQUIRED_OR";
constexpr const char* kExcludeDates = "EXCLUDE_DATES";
constexpr const char* kCustomDates = "CUSTOM_DATES";

bool digits(std::string_view text, std::size_t count, int& out) {
    // Exactly `count` characters, all digits: digits("07", 2, m) sets m to 7, while "7" or "0a"
    // fail.
    if (text.size() != count)
        return false;
    out = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

enum class EntryRefusal { Form, February29 };

// "YYYY-MM-DD", "MM-DD" or "MM", with " HH:MM" after it for custom dates.
std::variant<TDateTime, EntryRefusal> parseDateEntry(DateListKind kind, std::string_view text) {
    TDateTime time = 0;
    if (kind == DateListKind::Include) {
        // Custom dates carry a time after the last blank, for example "03-15 08:00"; excluded
        // dates keep time 0.
        const std::size_t blank = text.rfind(' ');
        if (blank == std::string_view::npos || !parseTime(std::string(text.substr(blank + 1)), time))
            return EntryRefusal::Form;
        text = text.substr(0, blank);
    }
    int year = 0, month = 0, day = 0;
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        // A full date needs a year from 1 up to but not including kWholeMonthYear, the year
        // DateEntryFileText writes as a whole-month entry, and a day that exists in that month and
        // year.
        if (!digits(text.substr(0, 4), 4, year) || !digits(text.substr(5, 2), 2, month) ||
            !digits(text.substr(8, 2), 2, day) || year < 1 || year >= kWholeMonthYear || month < 1 || month > 12 ||
            day < 1 || day > DaysInMonthOf(month, year))
            return EntryRefusal::Form;
        return SpecificDateEntry(EncodeDate(year, month, day), time);
    }
    if (text.size() == 5 && text[2] == '-') {
        // Checked against year 2000 so "02-29" passes this step; MonthDayEntry then decides, and
        // its refusal is reported as February 29.
        if (!digits(text.substr(0, 2), 2, month) || !digits(text.substr(3, 2), 2, day) || month < 1 || month > 12 ||
            day < 1 || day > DaysInMonthOf(month, 2000))
            return EntryRefusal::Form;
        if (auto entry = MonthDayEntry(month, day, time))
            return *entry;
        return EntryRefusal::February29;
    }
    if (!digits(text, 2, month) || month < 1 || month > 12)
        return EntryRefusal::Form;
    return WholeMonthEntry(month, time);
}

std::string two(int value) {
    // Two digits for 0 to 99: 7 gives "07".
    return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

} // namespace

std::string DateEntryFileText(DateListKind kind, TDateTime value) {
    const DateParts p = DecodeDateTime(value);
    std::string text;
    // The marker years pick the form: kMonthDayYear writes "MM-DD", kWholeMonthYear writes "MM",
    // any other year writes "YYYY-MM-DD" padded to four digits.
    if (p.year == kMonthDayYear) {
        text = two(p.month) + "-" + two(p.day);
    } else if (p.year == kWholeMonthYear) {
        text = two(p.month);
    } else {
        char year[8];
        std::snprintf(year, sizeof year, "%04d", p.year);
        text = std::string(year) + "-" + two(p.month) + "-" + two(p.day);
    }
    if (kind == DateListKind::Include)
        text += " " + two(p.hour) + ":" + two(p.minute);
    return text;
}

std::optional<std::string> ParseItemFileLists(std::string_view text, ItemFileLists& lists) {
    ItemFileLists read;
    // Point at the list of the current section; both are null inside [ITEM] or any other section,
    // so its lines are skipped.
    std::optional<std::vector<std::string>>* paths = nullptr;
    std::optional<std::vector<DatesListRec>>* dates = nullptr;
    DateListKind kind = DateListKind::Exclude;
    std::string section;
    int line = 0;
    for (std::string_view l : ItemFileLines(text)) {
        ++line;
        if (auto name = IniFile::headerOf(l)) {
            paths = nullptr;
            dates = nullptr;
            bool again = false;
            for (const auto& [list, listName] :
                 {std::pair{&read.requiredAnd, kRequiredAnd}, std::pair{&read.requiredOr, kRequiredOr}})
                if (equalsNoCase(*name, listName)) {
                    paths = list;
                    section = listName;
                    again = list->has_value();
                }
            for (const auto& [list, listName, listKind] :
                 {std::tuple{&read.excludeDates, kExcludeDates, DateListKind::Exclude},
                  std::tuple{&read.customDates, kCustomDates, DateListKind::Include}})
                if (equalsNoCase(*name, listName)) {
                    dates = list;
                    section = listName;
                    kind = listKind;
                    again = list->has_value();
                }
            // `again` is true when the list already has a value, meaning the section was seen
            // before, names compared without case.
            if (again)
                return "The item file has a second [" + section + "] section, on line " + std::to_string(line);
            // emplace makes the list present even if the section has no lines, so an empty section
            // differs from an absent one, which stays nullopt.
            if (paths)
                paths->emplace();
            if (dates)
                dates->emplace();
            continue;
        }
        // Blank lines are skipped, as are lines before any list section.
        if ((!paths && !dates) || trimmed(l).empty())
            continue;
        const std::string where = "on line " + std::to_string(line) + " of section [" + section + "]";
        if (dates) {
            const std::size_t tab = l.find('\t');
            const std::string_view entryText = l.substr(0, tab);
            // Text after the first tab is the description; without a tab it is empty.
            const std::string description(tab == std::string_view::npos ? std::string_view() : l.substr(tab + 1));
            const auto entry = parseDateEntry(kind, entryText);
            if (std::holds_alternative<EntryRefusal>(entry)) {
                if (std::get<EntryRefusal>(entry) == EntryRefusal::February29)
                    return "The entry " + where + " is February 29 as MM-DD: " + kFebruary29Message;
                return "The entry \"" + std::string(entryText) + "\" " + where + " is not " +
                       (kind == DateListKind::Include ? "YYYY-MM-DD HH:MM, MM-DD HH:MM or MM HH:MM"
                                                      : "YYYY-MM-DD, MM-DD or MM") +
                       " (a description follows a tab)";
            }
            if (auto problem = DateDescriptionProblem(description))
                return "The description " + where + " " + *problem;
            // The count is tested before adding, so the entry past kMaxDateEntries is the one
            // refused.
            if ((*dates)->size() == kMaxDateEntries)
                return "The entry " + where + " is one too many: a list holds at most " +
                       std::to_string(kMaxDateEntries) + " dates";
            (*dates)->push_back({std::get<TDateTime>(entry), description});
            // The entry that marks the last free day of the year is the one refused.
            if (kind == DateListKind::Exclude && !PassesOneYearCheck(**dates))
                return "The entry " + where + " leaves no day of the year free: " + kOneYearMessage;
            continue;
        }
        // A path is the line as it stands: leading blanks are part of it, as the dialog keeps them.
        if (auto problem = RequiredPathProblem(l))
            return "The path " + where + " " + *problem;
        // As with dates, the path past kMaxRequiredFiles is the one refused.
        if ((*paths)->size() == kMaxRequiredFiles)
            return "The path " + where + " is one too many: a list holds at most " + std::to_string(kMaxRequiredFiles) +
                   " paths";
        (*paths)->emplace_back(l);
    }
    // The caller's lists are replaced only when the whole text was read without a refusal.
    lists = std::move(read);
    return std::nullopt;
}

std::string ItemFileListsText(std::int32_t recNo) {
    std::string text;
    for (const auto& [list, section] :
         {std::pair{RequiredList::And, kRequiredAnd}, std::pair{RequiredList::Or, kRequiredOr}}) {
        const std::vector<std::string> paths = ReadRequiredFiles(list, recNo);
        // An empty list writes no section, so reading the text back leaves that list as nullopt.
        if (paths.empty())
            continue;
        text += "[" + std::string(section) + "]\n";
        for (const std::string& path : paths) {
            // Another program may have stored what a line cannot carry back.
            if (RequiredPathProblem(path) || IniFile::headerOf(path))
                throw std::runtime_error("The path \"" + tabField(path) + "\" of [" + section + "] of item " +
                                         std::to_string(recNo) + " can not be written as a line of an item file");
            text += path + "\n";
        }
    }
    for (const auto& [kind, section] :
         {std::pair{DateListKind::Exclude, kExcludeDates}, std::pair{DateListKind::Include, kCustomDates}}) {
        const std::vector<DatesListRec> entries = LoadItemDates(kind, recNo);
        if (entries.empty())
            continue;
        text += "[" + std::string(section) + "]\n";
        for (const DatesListRec& e : entries) {
            // A bad description throws instead of being written, since the line could not be read
            // back the same way.
            if (DateDescriptionProblem(e.description))
                throw std::runtime_error("The description \"" + tabField(e.description) + "\" of [" + section +
                                         "] of item " + std::to_string(recNo) +
                                         " can not be written as a line of an item file");
            // The tab is written only before a non-empty description, which is what
            // ParseItemFileLists splits on.
            text += DateEntryFileText(kind, e.date) + (e.description.empty() ? "" : "\t" + e.description) + "\n";
        }
    }
    return text;
}

} // namespace kelvane
