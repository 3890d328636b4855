/*
 * Reads, checks, stores and writes back the item file sections that hold the utilities'
 * definitions, the simple list of programs, the system parameters and the pop-up message.
 * ParseItemFileUtilities first has sectionLines collect the raw lines of each of these sections.
 * It then parses each section that is present into the matching optional of an ItemFileUtilities.
 * [CLOSE] and [SYSTEM_PARAMETERS] are reread as key=value entries through IniFile.
 * UnusedUtilitySection and StoreItemFileUtilities act on that result once the item itself is
 * saved. ItemFileUtilitiesText goes the other way, building the same sections from the stored rows
 * of an item so that the reader here accepts them again.
 */
#include "ItemFileUtilities.h"

#include "AppPaths.h"
#include "DateTime.h"
#include "IniFile.h"
#include "TableLayouts.h"
#include "Words.h"
#include "dbf/FileIo.h"
#include "editor/ItemFile.h"
#include "store/ItemRows.h"
#include "store/ItemText.h"
#include "utilities/PopupMessage.h"
#include "utilities/UtilityRows.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <stdexcept>

namespace kelvane {

namespace {

constexpr const char* kPrint = "PRINT";
constexpr const char* kMonitor = "MONITOR";
constexpr const char* kClose = "CLOSE";
constexpr const char* kPrograms = "PROGRAMS";
constexpr const char* kSystemParameters = "SYSTEM_PARAMETERS";
constexpr const char* kPopupMessage = "POPUP_MESSAGE";
constexpr const char* kPopupText = "POPUP_TEXT";
// sectionLines collects the lines of every name listed here, including [CLOSE] and
// [SYSTEM_PARAMETERS], so that it can see whether they are present and refuse a second one.
constexpr const char* kSections[] = {kPrint, kMonitor, kClose, kPrograms, kSystemParameters, kPopupMessage, kPopupText};
// The sections the rest of the item file reader takes.
constexpr const char* kOtherSections[] = {"ITEM", "REQUIRED_AND", "REQUIRED_OR", "EXCLUDE_DATES", "CUSTOM_DATES"};

struct Line {
    int number;
    std::string text;
};

// The lines of each of our sections, by line number; the message of a section given twice.
std::optional<std::string> sectionLines(std::string_view text, std::map<std::string, std::vector<Line>>& out) {
    // Names the section whose lines are being collected. It is empty before the first header and
    // inside any of kOtherSections, so those lines are skipped.
    std::string current;
    int number = 0;
    for (std::string_view l : ItemFileLines(text)) {
        ++number;
        // Clearing on every header keeps the lines after an [ITEM] or list header from being added
        // to the section before it.
        if (auto name = IniFile::headerOf(l)) {
            current.clear();
            bool known = false;
            for (const char* other : kOtherSections)
                known = known || equalsNoCase(*name, other);
            for (const char* s : kSections)
                known = known || equalsNoCase(*name, s);
            // An unknown section would swallow the lines after it without a word.
            if (!known)
                return "Unknown section [" + *name + "] on line " + std::to_string(number);
            // Names match without regard to case, but the map is keyed by the constant. So [print]
            // followed by [PRINT] counts as a second [PRINT].
            for (const char* s : kSections)
                if (equalsNoCase(*name, s)) {
                    if (out.count(s))
                        return "The item file has a second [" + std::string(s) + "] section, on line " +
                               std::to_string(number);
                    current = s;
                    // Creates an empty entry, so a header with no lines under it still counts as
                    // given. For example, a lone "[PRINT]" yields empty print lists rather than
                    // none.
                    out[s];
                }
            continue;
        }
        if (!current.empty())
            out[current].push_back({number, std::string(l)});
    }
    // Only one of the two forms can fill the message, so having both is refused rather than
    // letting one win.
    if (out.count(kPopupMessage) && out.count(kPopupText))
        return std::string("The item file gives the pop-up message twice: as [POPUP_MESSAGE] and as [POPUP_TEXT]");
    return std::nullopt;
}

std::string at(const char* section, int line) {
    return "on line " + std::to_string(line) + " of section [" + section + "]";
}

// The most one field of an exported line holds.
constexpr int kLineFieldBytes = 1 << 20;

// Why a line of the pop-up message could not be written back as a line of [POPUP_MESSAGE]; nullopt when it can.
std::optional<std::string> messageLineProblem(const std::string& line) {
    // Besides the field check, a line that IniFile would take as a header would start a new
    // section when the file is read again.
    if (auto problem = UtilityTextProblem(line, kLineFieldBytes))
        return problem;
    if (IniFile::headerOf(line))
        return std::string("would read as a section of its own");
    return std::nullopt;
}

// What `export` could not write back of the message read from these lines: a line of [POPUP_MESSAGE] as it
// stands, a paragraph of [POPUP_TEXT] as its rich text.
std::optional<std::string> unwritableMessageLine(const std::vector<Line>& lines, const char* section, bool rich) {
    // Rich lines are checked as they stand. Plain lines are checked as the rich text
    // PlainTextToRtf makes of them, piece by piece between newlines, and any problem there is
    // reported as the line being too long.
    for (const Line& l : lines) {
        const std::string rtf = rich ? l.text : PlainTextToRtf(l.text);
        std::size_t start = 0;
        while (start < rtf.size()) {
            // find returns npos on the last piece, and min clamps that to the size. A trailing
            // '\n' moves start to the size, so no empty final piece is checked.
            const std::size_t end = std::min(rtf.find('\n', start), rtf.size());
            if (auto problem = messageLineProblem(rtf.substr(start, end - start)))
                return "The line " + at(section, l.number) + " " +
                       (rich ? *problem : "is too long to be written back as rich text");
            start = end + 1;
        }
    }
    return std::nullopt;
}

// The whole text must be consumed and must not be empty. "12x", "" and a value that overflows long
// long all fail. A leading '-' is accepted, so callers check the sign.
bool wholeNumber(std::string_view text, long long& out) {
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && res.ec == std::errc() && res.ptr == text.data() + text.size();
}

// Splits off the text up to the first blank or tab, and the one separator after it.
std::string_view token(std::string_view& rest) {
    const std::size_t sep = rest.find_first_of(" \t");
    const std::string_view t = rest.substr(0, sep);
    rest = sep == std::string_view::npos ? std::string_view() : rest.substr(sep + 1);
    return t;
}

// Always at least one field: "a\t\tb" gives {"a", "", "b"}, and a trailing tab gives an empty last
// field.
std::vector<std::string> tabFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// The path is everything after the second separator, so it may hold blanks. With two blanks after
// the kind, the copies token is empty and the trimmed-empty test refuses the line. Copies are
// stored as the text given.
std::optional<std::string> parsePrint(const std::vector<Line>& lines, PrintLists& print) {
    for (const Line& l : lines) {
        if (trimmed(l.text).empty())
            continue;
        std::string_view rest = l.text;
        const std::string kind(token(rest));
        const std::string copies(token(rest));
        const std::string path(rest);
        const bool file = equalsNoCase(kind, "FILE");
        if ((!file && !equalsNoCase(kind, "DIR")) || trimmed(path).empty())
            return "The line " + at(kPrint, l.number) + " is not \"FILE <copies> <path>\" or \"DIR <copies> <path>\"";
        if (!PrintQuantity(copies) || trimmed(copies).empty())
            return "The copies \"" + copies + "\" " + at(kPrint, l.number) + " are not a whole number from 0 to 99999";
        if (auto problem = UtilityTextProblem(path, widths::Path))
            return "The path " + at(kPrint, l.number) + " " + *problem;
        auto& list = file ? print.files : print.folders;
        // Each of the two lists has its own cap, so it is checked against the list the line goes
        // into.
        if (list.size() == kPrintGridRows)
            return "The line " + at(kPrint, l.number) + " is one too many: each list holds at most " +
                   std::to_string(kPrintGridRows) + " entries";
        list.push_back({path, copies});
    }
    return std::nullopt;
}

// A line of one field is marked to be recorded at store time. A line of four fields carries
// recorded values. Two, three, or more than four fields are refused.
std::optional<std::string> parseMonitor(const std::vector<Line>& lines,
                                        std::vector<ItemFileUtilities::MonitorLine>& monitor) {
    for (const Line& l : lines) {
        if (trimmed(l.text).empty())
            continue;
        const std::vector<std::string> f = tabFields(l.text);
        ItemFileUtilities::MonitorLine m;
        m.entry.path = f[0];
        if (f.size() == 1) {
            m.recordNow = true;
        } else if (f.size() == 4) {
            // An empty date field is allowed and leaves that value of the entry as it was
            // default-constructed.
            for (const auto& [text, value] : {std::pair{&f[1], &m.entry.modified}, std::pair{&f[2], &m.entry.created}})
                if (!text->empty() && !ParseIsoDateTime(*text, *value))
                    return "The date and time \"" + *text + "\" " + at(kMonitor, l.number) +
                           " is not YYYY-MM-DD HH:MM:SS";
            long long size = 0;
            // The size is read as a whole number of bytes, refused when negative, and kept as a
            // double like the stored entry.
            if (!wholeNumber(f[3], size) || size < 0)
                return "The size \"" + f[3] + "\" " + at(kMonitor, l.number) + " is not a number of bytes";
            m.entry.size = static_cast<double>(size);
        } else {
            return "The line " + at(kMonitor, l.number) +
                   " is not a path, or a path, two dates and a size separated by tabs";
        }
        if (auto problem = UtilityTextProblem(m.entry.path, widths::Path))
            return "The path " + at(kMonitor, l.number) + " " + *problem;
        if (monitor.size() == kMonitorGridRows)
            return "The line " + at(kMonitor, l.number) + " is one too many: the list holds at most " +
                   std::to_string(kMonitorGridRows) + " files";
        monitor.push_back(std::move(m));
    }
    return std::nullopt;
}

// Up to four tab-separated fields are read. resize pads the fields left out with empty strings, so
// only the path is required.
std::optional<std::string> parsePrograms(const std::vector<Line>& lines, std::vector<SimpleProgram>& programs) {
    for (const Line& l : lines) {
        if (trimmed(l.text).empty())
            continue;
        std::vector<std::string> f = tabFields(l.text);
        if (f.size() > 4)
            return "The line " + at(kPrograms, l.number) +
                   " has more than four fields (path, title, working directory, parameters)";
        f.resize(4);
        SimpleProgram p{f[0], f[1], f[3], f[2]};
        if (trimmed(p.path).empty())
            return "The line " + at(kPrograms, l.number) + " has no program path";
        // Each field is checked against its own width, and the first one that fails is named in
        // the message.
        for (const auto& [text, what, width] :
             {std::tuple{&p.path, "path", widths::Path}, std::tuple{&p.title, "title", widths::Title},
              std::tuple{&p.workingDir, "working directory", widths::Path},
              std::tuple{&p.parameters, "parameters", widths::Path}})
            if (auto problem = UtilityTextProblem(*text, width))
                return std::string("The ") + what + " " + at(kPrograms, l.number) + " " + *problem;
        if (programs.size() == kSimpleListGridRows)
            return "The line " + at(kPrograms, l.number) + " is one too many: the list holds at most " +
                   std::to_string(kSimpleListGridRows) + " programs";
        programs.push_back(std::move(p));
    }
    return std::nullopt;
}

// The key=value entries of a section, unquoted, each given once; the message of the first problem.
std::optional<std::string> keyValues(const IniFile& ini, const char* section,
                                     std::vector<std::pair<IniFile::Entry, std::string>>& out) {
    // firstLineWithoutKey gives 0 when every line of the section has a key, which makes the test
    // false.
    if (const int stray = firstLineWithoutKey(ini, section))
        return "Line " + std::to_string(stray) + " of section [" + section +
               "] is not KEY=value (a comment line begins with ; or #)";
    std::map<std::string, int> seen;
    for (const IniFile::Entry& e : ini.entries(section)) {
        if (isItemFileComment(e.key))
            continue;
        std::string key = e.key;
        for (char& c : key)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        if (auto s = seen.find(key); s != seen.end())
            return "The key " + key + " of [" + section + "] is given twice, on lines " + std::to_string(s->second) +
                   " and " + std::to_string(e.line);
        seen[key] = e.line;
        std::string value;
        if (!unquoteItemValue(e.value, value))
            return "Unreadable quoted value of " + key + " " + at(section, e.line);
        IniFile::Entry upper = e;
        upper.key = key;
        out.emplace_back(upper, value);
    }
    return std::nullopt;
}

// Each key is decoded into an application number and a field name. Keys the section does not give
// leave that field of the emplaced list as constructed.
std::optional<std::string> parseClose(const IniFile& ini, AppsToCloseList& apps) {
    std::vector<std::pair<IniFile::Entry, std::string>> entries;
    if (auto problem = keyValues(ini, kClose, entries))
        return problem;
    for (const auto& [e, value] : entries) {
        const std::string& key = e.key;
        // For example, "APP3_TITLE" gives n = 3 and name "TITLE". "APP10_TITLE" gives n = 1 but
        // has '0' at index 4, so it is refused. The size test keeps key[4] in range, and for a
        // four-character key the test n < 1 ends the check before key[4] is read.
        const int n = key.size() > 4 && key.compare(0, 3, "APP") == 0 ? key[3] - '0' : 0;
        if (n < 1 || n > kAppsToCloseCount || key[4] != '_')
            return "Unknown key " + key + " " + at(kClose, e.line) + " (keys are APP1_TITLE ... APP5_FORCE_LEVL)";
        AppToClose& a = apps[static_cast<std::size_t>(n - 1)];
        const std::string name = key.substr(5);
        // The accepted words match case by case, for example "Yes" but not "yes", unlike the Y or
        // N of [SYSTEM_PARAMETERS].
        auto choice = [&](bool& flag, const char* yes, const char* no) -> std::optional<std::string> {
            if (value == yes)
                flag = true;
            else if (value == no)
                flag = false;
            else
                return "The value \"" + value + "\" of " + key + " " + at(kClose, e.line) + " is not " + yes + " or " +
                       no;
            return std::nullopt;
        };
        std::optional<std::string> problem;
        if (name == "TITLE" || name == "TASK_NAME") {
            if (auto p = UtilityTextProblem(value, widths::Path))
                problem = "The value of " + key + " " + at(kClose, e.line) + " " + *p;
            else
                (name == "TITLE" ? a.title : a.task) = value;
        } else if (name == "CASE_TITLE") {
            problem = choice(a.titleCase, "Yes", "No");
        } else if (name == "STR_TITLE") {
            problem = choice(a.titleExact, "Exact", "Partial");
        } else if (name == "CASE_TASK") {
            problem = choice(a.taskCase, "Yes", "No");
        } else if (name == "STR_TASK") {
            problem = choice(a.taskExact, "Exact", "Partial");
        } else if (name == "FORCE_LEVL") {
            // "Medium" stores 1 and "Low" stores 0. On any other word the problem returns before
            // the level is used.
            bool medium = true;
            problem = choice(medium, "Medium", "Low");
            a.forceLevel = medium ? 1 : 0;
        } else {
            problem = "Unknown key " + key + " " + at(kClose, e.line);
        }
        if (problem)
            return problem;
    }
    return std::nullopt;
}

std::optional<std::string> parseSystemParameters(const IniFile& ini, SystemParameterChoice& choice) {
    std::vector<std::pair<IniFile::Entry, std::string>> entries;
    if (auto problem = keyValues(ini, kSystemParameters, entries))
        return problem;
    // Starts from the default choice and switches it on, because the section's presence alone
    // passes the parameters.
    choice = SystemParameterChoice{};
    choice.pass = true;
    for (const auto& [e, value] : entries) {
        const std::string& key = e.key;
        auto yesNo = [&](bool& flag) -> std::optional<std::string> {
            if (value == "Y" || value == "y")
                flag = true;
            else if (value == "N" || value == "n")
                flag = false;
            else
                return "The value \"" + value + "\" of " + key + " " + at(kSystemParameters, e.line) + " is not Y or N";
            return std::nullopt;
        };
        // Accepts 0 to count - 1. For example, with three time entries, "3" is refused.
        auto index = [&](int& out, std::size_t count) -> std::optional<std::string> {
            long long v = 0;
            if (!wholeNumber(value, v) || v < 0 || v >= static_cast<long long>(count))
                return "The value \"" + value + "\" of " + key + " " + at(kSystemParameters, e.line) +
                       " is not a number from 0 to " + std::to_string(count - 1);
            out = static_cast<int>(v);
            return std::nullopt;
        };
        std::optional<std::string> problem;
        if (key == "DATE")
            problem = yesNo(choice.date);
        else if (key == "TIME")
            problem = yesNo(choice.time);
        else if (key == "DELIMITER")
            problem = yesNo(choice.delimiter);
        else if (key == "PREFIX")
            problem = yesNo(choice.prefix);
        else if (key == "DATE_FORMAT")
            problem = index(choice.dateIndex, SystemDateEntries().size());
        else if (key == "TIME_FORMAT")
            problem = index(choice.timeIndex, SystemTimeEntries().size());
        else if (key == "DELIMITER_CHARACTER") {
            int found = -1;
            // Compares the one-character value with the character of each entry. A value of any
            // other length matches none.
            for (int i = 0; i < static_cast<int>(SystemDelimiterEntries().size()); ++i)
                if (value.size() == 1 && value[0] == DelimiterCharacter(i))
                    found = i;
            if (found < 0)
                problem = "The value \"" + value + "\" of " + key + " " + at(kSystemParameters, e.line) +
                          " is not one of + ^ _ ~ @ !";
            else
                choice.delimiterIndex = found;
        } else {
            problem = "Unknown key " + key + " " + at(kSystemParameters, e.line);
        }
        if (problem)
            return problem;
    }
    // Tested after all keys are read, so the final values decide whether DATE or TIME is switched
    // on.
    if (!choice.date && !choice.time)
        return std::string("[SYSTEM_PARAMETERS]: ") + kNothingToPassMessage;
    SettleDelimiter(choice);
    return std::nullopt;
}

// Joins the section's lines with '\n' after dropping the trailing blank lines. For example, "Hi",
// "", "there", "" gives "Hi\n\nthere\n". Rich text keeps that final newline. Plain text loses it
// before conversion, so PlainTextToRtf receives "Hi\n\nthere".
std::string messageText(const std::vector<Line>& lines, bool rich) {
    std::size_t last = lines.size();
    while (last > 0 && trimmed(lines[last - 1].text).empty())
        --last; // blank lines before the next section are not part of the message
    std::string text;
    for (std::size_t i = 0; i < last; ++i)
        text += lines[i].text + "\n";
    return rich ? text : PlainTextToRtf(text.empty() ? text : text.substr(0, text.size() - 1));
}

} // namespace

// Builds the result in a local and moves it into `sections` only when every present section has
// parsed. After a failure the caller's value is left as it was.
std::optional<std::string> ParseItemFileUtilities(std::string_view text, ItemFileUtilities& sections) {
    std::map<std::string, std::vector<Line>> lines;
    if (auto problem = sectionLines(text, lines))
        return problem;
    ItemFileUtilities read;
    if (lines.count(kPrint))
        if (auto problem = parsePrint(lines[kPrint], read.print.emplace()))
            return problem;
    if (lines.count(kMonitor))
        if (auto problem = parseMonitor(lines[kMonitor], read.monitor.emplace()))
            return problem;
    if (lines.count(kPrograms))
        if (auto problem = parsePrograms(lines[kPrograms], read.programs.emplace()))
            return problem;
    if (lines.count(kClose) || lines.count(kSystemParameters)) {
        // The text is parsed as INI only when a key=value section is present.
        const IniFile ini = IniFile::fromText(text);
        if (lines.count(kClose))
            if (auto problem = parseClose(ini, read.close.emplace()))
                return problem;
        if (lines.count(kSystemParameters))
            if (auto problem = parseSystemParameters(ini, read.systemParameters.emplace()))
                return problem;
    }
    // Writability is checked before any message is built, so a refused line is reported with its
    // section and line.
    for (const auto& [section, rich] : {std::pair{kPopupMessage, true}, std::pair{kPopupText, false}})
        if (lines.count(section))
            if (auto problem = unwritableMessageLine(lines[section], section, rich))
                return problem;
    if (lines.count(kPopupMessage)) {
        read.message = messageText(lines[kPopupMessage], true);
        // The rich-text section must hold something LooksLikeRtf accepts.
        if (!LooksLikeRtf(*read.message))
            return std::string("[POPUP_MESSAGE] holds no rich text (it begins with {\\rtf); plain text goes into "
                               "[POPUP_TEXT]");
    }
    // sectionLines already refused both sections together, so this assignment never overwrites a
    // message read from [POPUP_MESSAGE].
    if (lines.count(kPopupText))
        read.message = messageText(lines[kPopupText], false);
    sections = std::move(read);
    return std::nullopt;
}

// The command is trimmed and then compared exactly, including case. Print and monitor count only
// when they hold entries. Close and the message count whenever they are present. [PROGRAMS] and
// [SYSTEM_PARAMETERS] do not appear here, so any command keeps them.
std::optional<std::string> UnusedUtilitySection(const ItemFileUtilities& sections, const std::string& command) {
    const std::string c = trimmed(command);
    struct Use {
        bool given;
        const char* section;
        const char* command;
    };
    const Use uses[] = {
        {sections.print && (!sections.print->files.empty() || !sections.print->folders.empty()), kPrint,
         "MOR-PRECMD-PRINT-DOCUMENT"},
        {sections.monitor && !sections.monitor->empty(), kMonitor, "MOR-PRECMD-MONITOR-FILES"},
        {sections.close.has_value(), kClose, "MOR-PRECMD-CLOSE-APPLICATIONS"},
        {sections.message.has_value(), "POPUP_MESSAGE] or [POPUP_TEXT", "MOR-PRECMD-GENERAL-POPUP-MESSAGE"},
    };
    for (const Use& u : uses)
        if (u.given && c != u.command)
            return std::string("[") + u.section + "]: only an item whose COMMAND is " + u.command +
                   " uses it; this item would lose it";
    return std::nullopt;
}

// Stores in this order: print, monitor, close, programs, system parameters, message. It returns at
// the first failure, so the parts stored before it stay stored.
std::optional<std::string> StoreItemFileUtilities(std::int32_t recNo, const ItemFileUtilities& s, bool all) {
    auto failed = [](const char* what, const std::string& why) { return std::string(what) + ": " + why; };
    if (s.print || all)
        if (auto m = SaveFilesToPrint(recNo, s.print ? *s.print : PrintLists{}).message)
            return failed("files to print", *m);
    if (s.monitor || all) {
        std::vector<MonitorEntry> entries;
        if (s.monitor)
            for (const auto& m : *s.monitor)
                entries.push_back(m.recordNow ? MonitorEntryNow(m.entry.path) : m.entry);
        if (auto m = StoreFilesToMonitor(recNo, entries))
            return failed("files to monitor", *m);
    }
    if (s.close) {
        if (auto m = SaveAppsToClose(recNo, *s.close))
            return failed("applications to close", *m);
    } else if (all) {
        // The delete calls report failure by throwing, while the saves return a message. Both are
        // turned into the same form of message.
        try {
            DeleteAppsToClose(recNo);
        } catch (const std::exception& e) {
            return failed("applications to close", e.what());
        }
    }
    if (s.programs || all)
        if (auto m = SaveSimpleRunList(recNo, s.programs ? *s.programs : std::vector<SimpleProgram>{}, EditorMode::Add)
                         .message)
            return failed("simple list of programs", *m);
    if (s.systemParameters || all) {
        TSchedRecord scratch; // the item's flag was saved with the item
        std::string shown;
        SystemParameterChoice off;
        // When the section is absent, the default-constructed choice is saved. Its pass flag is
        // left as SystemParameterChoice constructs it.
        if (auto m = SaveSystemParameters(recNo, s.systemParameters ? *s.systemParameters : off, scratch, shown))
            return failed("system parameters", *m);
    }
    if (s.message) {
        if (auto m = WriteMessageFile(recNo, *s.message))
            return failed("pop-up message", *m);
    } else if (all) {
        try {
            DeleteMessageFile(recNo);
        } catch (const std::exception& e) {
            return failed("pop-up message", e.what());
        }
    }
    return std::nullopt;
}

namespace {

// Throws with the section and the item number in the message, so the caller can tell which stored
// value blocked the export.
[[noreturn]] void unwritable(const std::string& value, const char* section, std::int32_t recNo) {
    throw std::runtime_error("The value \"" + tabField(value) + "\" of [" + section + "] of item " +
                             std::to_string(recNo) + " can not be written as a line of an item file");
}

// A field of a line: one line of text without tabs.
std::string fieldSafe(const std::string& value, const char* section, std::int32_t recNo) {
    if (UtilityTextProblem(value, kLineFieldBytes))
        unwritable(value, section, recNo);
    return value;
}

// A whole line, which must not read as a section header either.
std::string lineSafe(const std::string& line, const char* section, std::int32_t recNo) {
    if (IniFile::headerOf(line))
        unwritable(line, section, recNo);
    return line + "\n";
}

} // namespace

// Print, monitor, close and the message are read only when the trimmed command is the one that
// uses them. Programs and system parameters are always read. A section is written only when it has
// something to hold.
std::string ItemFileUtilitiesText(std::int32_t recNo, const std::string& command) {
    std::string text;
    const std::string c = trimmed(command);
    // A definition the command does not use (a message file left from an earlier command) stays behind.
    const PrintLists print = c == "MOR-PRECMD-PRINT-DOCUMENT" ? LoadFilesToPrint(recNo) : PrintLists{};
    if (!print.files.empty() || !print.folders.empty()) {
        text += "[PRINT]\n";
        for (const auto& [list, kind] : {std::pair{&print.files, "FILE"}, std::pair{&print.folders, "DIR"}})
            for (const PrintEntry& e : *list)
                text += lineSafe(std::string(kind) + " " + e.quantity + " " + fieldSafe(e.path, kPrint, recNo), kPrint,
                                 recNo);
    }
    const std::vector<MonitorEntry> monitor =
        c == "MOR-PRECMD-MONITOR-FILES" ? LoadFilesToMonitor(recNo) : std::vector<MonitorEntry>{};
    if (!monitor.empty()) {
        text += "[MONITOR]\n";
        char size[32];
        for (const MonitorEntry& e : monitor) {
            // The size is written as a whole number: 1536.7 becomes "1536". A zero date is written
            // as an empty field, which the reader accepts.
            std::snprintf(size, sizeof size, "%.0f", std::floor(e.size));
            text += lineSafe(fieldSafe(e.path, kMonitor, recNo) + "\t" + (e.modified ? IsoDateTime(e.modified) : "") +
                                 "\t" + (e.created ? IsoDateTime(e.created) : "") + "\t" + size,
                             kMonitor, recNo);
        }
    }
    bool closeRows = false;
    if (c == "MOR-PRECMD-CLOSE-APPLICATIONS")
        ReadUtilityRows(AppsToClosePath(), recNo, [&](const dbf::Table&) { closeRows = true; });
    if (closeRows) {
        text += "[CLOSE]\n";
        const AppsToCloseList apps = LoadAppsToClose(recNo);
        // All seven keys are written for every application in the list. Title and task name are
        // quoted so that any text survives the line.
        for (std::size_t i = 0; i < apps.size(); ++i) {
            const AppToClose& a = apps[i];
            const std::string p = "APP" + std::to_string(i + 1) + "_";
            text += p + "TITLE=" + quoteItemValue(a.title) + "\n";
            text += p + "CASE_TITLE=" + (a.titleCase ? "Yes" : "No") + "\n";
            text += p + "STR_TITLE=" + (a.titleExact ? "Exact" : "Partial") + "\n";
            text += p + "TASK_NAME=" + quoteItemValue(a.task) + "\n";
            text += p + "CASE_TASK=" + (a.taskCase ? "Yes" : "No") + "\n";
            text += p + "STR_TASK=" + (a.taskExact ? "Exact" : "Partial") + "\n";
            // Any nonzero level is written with the second name.
            text += p + "FORCE_LEVL=" + kForceLevelNames[a.forceLevel == 0 ? 0 : 1] + "\n";
        }
    }
    const std::vector<SimpleProgram> programs = LoadSimpleRunList(recNo);
    if (!programs.empty()) {
        text += "[PROGRAMS]\n";
        for (const SimpleProgram& p : programs)
            text += lineSafe(fieldSafe(p.path, kPrograms, recNo) + "\t" + fieldSafe(p.title, kPrograms, recNo) + "\t" +
                                 fieldSafe(p.workingDir, kPrograms, recNo) + "\t" +
                                 fieldSafe(p.parameters, kPrograms, recNo),
                             kPrograms, recNo);
    }
    const SystemParameterChoice sp = LoadSystemParameters(recNo);
    // The section is written only when the parameters are switched on, because reading the section
    // switches them on again.
    if (sp.pass) {
        auto yn = [](bool b) { return b ? "Y" : "N"; };
        text += "[SYSTEM_PARAMETERS]\nDATE=" + std::string(yn(sp.date)) +
                "\nDATE_FORMAT=" + std::to_string(sp.dateIndex) + "\nTIME=" + yn(sp.time) +
                "\nTIME_FORMAT=" + std::to_string(sp.timeIndex) + "\nDELIMITER=" + yn(sp.delimiter) +
                "\nDELIMITER_CHARACTER=" + DelimiterCharacter(sp.delimiterIndex) + "\nPREFIX=" + yn(sp.prefix) + "\n";
    }
    // The message is last, so every line after its header belongs to it when the file is read.
    if (c != "MOR-PRECMD-GENERAL-POPUP-MESSAGE")
        return text;
    const std::optional<std::string> rtf = ReadMessageFile(recNo);
    // A missing file means no message. A file that exists but cannot be read makes the export
    // throw.
    if (!rtf && dbf::fileExists(MessageFilePath(recNo)))
        throw std::runtime_error("The pop-up message of item " + std::to_string(recNo) + " can not be read");
    if (rtf && !rtf->empty()) {
        text += "[POPUP_MESSAGE]\n";
        std::size_t start = 0;
        while (start < rtf->size()) {
            // Each line ends at '\n', and a trailing '\r' is dropped, so CR LF text is written
            // with LF. A final '\n' adds no empty line.
            std::size_t end = rtf->find('\n', start);
            if (end == std::string::npos)
                end = rtf->size();
            std::string line = rtf->substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // A rich line that could not be read back as the same line stops the export, the same
            // check the reader applies to [POPUP_MESSAGE].
            if (messageLineProblem(line))
                unwritable(line, kPopupMessage, recNo);
            text += line + "\n";
            start = end + 1;
        }
    }
    return text;
}

} // namespace kelvane
