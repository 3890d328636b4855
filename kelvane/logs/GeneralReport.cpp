/*
 * Produces the plain-text general report of scheduled items: a heading with the current time, then
 * one labelled block per item read from the schedule table, for every item or for one record.
 * Every line ends in CR LF, and values with embedded line feeds are converted to match.
 * WriteGeneralReport builds the text and stores it as MainReport1.txt in the reports folder. On a
 * successful write it returns the text read back from the file, and it reports write failures as a
 * reason string rather than by throwing.
 */
#include "GeneralReport.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "MORApolloHelpers.h"
#include "dbf/FileIo.h"
#include "engine/DateTimeRoutines.h"
#include "store/ItemRows.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane {

namespace {

// A rule of sixty '=' characters, printed above and below the heading and after every block.
const std::string kRule(60, '=');
constexpr const char* kItemDate = "mmmm dd, yyyyy hh:mm";

std::string trueFalse(bool value) {
    return value ? "True" : "False";
}

// Plain decimal, never an exponent, as few digits as give the value back.
std::string plainNumber(double value) {
    // std::to_chars in fixed format with no precision gives the shortest digits that read back to
    // the same value, so 1234.5 prints as "1234.5". 512 bytes leaves room for the largest doubles
    // in fixed form, about 309 digits. On failure std::to_string and its six decimals are used.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::to_string(value);
}

std::string itemDate(TDateTime value) {
    return FormatDateTimeInvariant(kItemDate, value);
}

// A file date at midnight is how a missing date is stored, so neither can be told from the other.
std::string fileDate(TDateTime value) {
    const std::string text = itemDate(value);
    return text.find("00:00") != std::string::npos ? "NA" : text;
}

// Zero stands for unset in the numeric fields printed through this.
std::string orNotSpecified(std::int32_t value) {
    return value == 0 ? "Not specified" : std::to_string(value);
}

std::string orNotSpecified(const std::string& value) {
    return value.empty() ? "Not specified" : value;
}

std::string typeName(const TSchedRecord& item) {
    // Type 5 items are named by IntervalName from TI_QTY and TI_UNIT when it gives a name. Every
    // other type, and a type 5 without an interval name, takes ScheduleTypeName.
    if (item.TYP_SC == 5) {
        const std::string interval = IntervalName(item.TI_QTY, item.TI_UNIT);
        if (!interval.empty())
            return interval;
    }
    return ScheduleTypeName(item.TYP_SC, item.O_WK_DAY);
}

std::string wavePlay(const TSchedRecord& item) {
    // With no wave file the line is left blank. 'a' is checked before 'b', so a value holding both
    // reads as "after"; any other value is printed as stored.
    if (trimmed(item.WAV_FILE).empty())
        return {};
    const std::string play = trimmed(item.WAV_PLAY);
    if (play.find('a') != std::string::npos)
        return "Play wave file after file runs or opens";
    if (play.find('b') != std::string::npos)
        return "Play wave file before file runs or opens";
    return play;
}

std::string displayOption(const std::string& stored) {
    static const char* const kOptions[] = {
        "Display As A Normal Active Window",        "Display As A Normal Non Active Window",
        "Display As A Minimized And Active Window", "Display As A Minimized Non Active Window",
        "Display As A Maximized Active Window",     "Do Not Display Window.  Run Hidden"};
    const std::string value = trimmed(stored);
    if (value.empty())
        return "Not specified";
    // A single digit from 0 to 5 picks one of the six texts, so "3" gives the minimized non-active
    // line. "7" or "12" is printed as stored.
    if (value.size() == 1 && value[0] >= '0' && value[0] <= '5')
        return kOptions[value[0] - '0'];
    return value;
}

// Line feeds of a value become CR LF as every line of the file; CR LF pairs stay as they are.
std::string withCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // For example "a\nb\r\nc" becomes "a\r\nb\r\nc": only the bare line feed gains a CR.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

// Appends to an existing file; why it failed, or nullopt.
std::optional<std::string> appendToFile(const std::string& path, const std::string& text) {
    // Without O_CREAT the call fails when the file does not exist. O_NOFOLLOW refuses a symbolic
    // link at the path.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return dbf::failureReason(dbf::systemError("Cannot open", path));
    if (!dbf::writeAll(fd, text)) {
        // The error is taken before close, which could change errno.
        const auto error = dbf::systemError("Cannot write", path);
        ::close(fd);
        return dbf::failureReason(error);
    }
    if (::close(fd) != 0)
        return dbf::failureReason(dbf::systemError("Cannot write", path));
    return std::nullopt;
}

} // namespace

std::string GeneralReportPath() {
    return ReportsDir() + "/MainReport1.txt";
}

// Built as a rule, the title, the time in the invariant format, then another rule, each line
// ending in CR LF.
std::string GeneralReportHeading(TDateTime now) {
    return kRule + "\r\nGENERAL REPORT OF SCHEDULED ITEMS\r\n" +
           FormatDateTimeInvariant("mmmm dd, yyyy  hh:mm am/pm", now) + "\r\n" + kRule + "\r\n";
}

std::string GeneralReportBlock(const TSchedRecord& item) {
    // t trims the stored padding; DESCRIPTION alone is printed untrimmed.
    const auto t = [](const std::string& value) { return trimmed(value); };
    const std::pair<const char*, std::string> lines[] = {
        {"RECORD NUMBER:      ", std::to_string(item.REC_NO)},
        {"TITLE:              ", t(item.TITLE)},
        {"COMMAND:            ", t(item.COMMAND)},
        {"COMMAND PARMS:      ", t(item.PARMS)},
        {"WORKING DIRECTORY:  ", t(item.WRK_DIR)},
        {"DESCRIPTION:        ", item.DESC},
        {"FILE CREATE DATE:   ", fileDate(item.FILE_CRDT)},
        {"FILE MODIFY DATE:   ", fileDate(item.FILE_WRDT)},
        {"FILE VERSION:       ", t(item.FILE_VER)},
        {"FILE SIZE:          ", plainNumber(item.FILE_SIZE)},
        {"SCHEDULE TYPE:      ", typeName(item)},
        {"SCHEDULE BEGIN DATE:", itemDate(item.SC_BG_DT)},
        {"SCHEDULE END DATE:  ", itemDate(item.SC_END_DT)},
        {"ASSOCIATED DOC:     ", t(item.DOCUMENT)},
        {"CONFIRM BEFORE RUN: ", trueFalse(item.CONFIRM)},
        {"NAME OF WAVE FILE:  ", t(item.WAV_FILE)},
        {"WHEN WAV FILE PLAYS:", wavePlay(item)},
        {"MAXIMUM LOG ENTRIES:", std::to_string(item.MAX_LOG)},
        {"LOG SUCCESS STARTS: ", trueFalse(item.LOG_OK)},
        {"LOG FAILED STARTS:  ", trueFalse(item.LOG_BAD)},
        {"LOG IF PRE CONDITION REQUIRED FILES MISSING: ", trueFalse(item.LOG_MSF)},
        {"AUTHOR OF SCHEDULE: ", t(item.AUTHOR)},
        {"SCHEDULE CREATED:   ", itemDate(item.AUTH_DT)},
        {"PRE CONDITIONS:     ", trueFalse(item.PREC_EXIST)},
        {"MAX ALLOWED PRE COND RUNS: ",
         item.MAX_PRUNS == 0 ? std::string("As many as possible") : std::to_string(item.MAX_PRUNS)},
        {"MIN MEGS REQUIRED ON WINDOWS DRIVE: ", t(item.MN_W_MEGS).empty() || t(item.MN_W_MEGS) == "0"
                                                     ? std::string("No minimum spcecified")
                                                     : t(item.MN_W_MEGS)},
        {"USER DRIVE PATH WHERE MIN MEGS SPECIFIED: ", orNotSpecified(t(item.DRIVE1))},
        {"MIN MEGS REQUIRED ON USER DRIVE PATH: ", orNotSpecified(t(item.MN_MG_DR1))},
        {"HOW TO DISPLAY ITEM WHEN RUN: ", displayOption(item.SHOWOPTS)},
        {"MAX SECONDS ALLOWED TO RUN: ", orNotSpecified(item.MAXRUNTIME)},
        {"TRACK ITEM FROM START TO FINISH OF RUN: ", trueFalse(item.TRACK_ITEM)},
        {"INFINITELY RESTART ITEM AS IT FINISHES: ", trueFalse(item.INFINSTART)},
        {"MAX TIMES TO RESTART ITEM AS IT FINISHES: ", orNotSpecified(item.RESTARTS)},
        {"SECOND TO DELAY BETWEEN RESTARTS: ", orNotSpecified(item.DELAYSECS)},
        {"DATE AND TIME TO STOP RESTARTS: ", item.RUNSTOP_ON
                                                 ? FormatDateTimeInvariant("MMM DD,YYYY HH:MM am/pm", item.RUNSTOP_DT)
                                                 : std::string("Not specified")},
        {"ALLOW MULTIPLE INSTANCES TO BE LAUNCHED: ", trueFalse(item.MULT_INST)},
        {"USE GRACE DELAY STARTUPS (GDS): ", trueFalse(item.GDS_USED)},
        {"A SIMPLE RUN LIST EXISTS: ", trueFalse(item.SIMPLER_EX)},
    };
    std::string block;
    // Each pair becomes label, then value with CR LF conversion, then CR LF; the block ends with a
    // blank line and the rule.
    for (const auto& [label, value] : lines)
        block += label + withCrLf(value) + "\r\n";
    return block + "\r\n" + kRule + "\r\n";
}

std::string GeneralReportText(std::int32_t recNo) {
    std::string text = GeneralReportHeading(Now());
    TMOR_Apollo handle(ScheduleTablePath(), 0);
    TableOpen(handle);
    for (auto& t = handle.table(); !t.eof(); t.skip()) {
        const auto n = static_cast<std::int32_t>(t.getInteger("REC_NO"));
        // Rows with REC_NO 0 or below are skipped. With kAllItems every other row is reported in
        // the order the table yields them; otherwise only matching rows are, so an unknown number
        // gives the heading alone.
        if (n <= 0 || (recNo != kAllItems && n != recNo))
            continue;
        TSchedRecord item;
        readScheduleRow(t, item);
        // REC_NO is set from the integer already read, whatever readScheduleRow stored.
        item.REC_NO = n;
        text += GeneralReportBlock(item);
    }
    TableClose(handle);
    return text;
}

GeneralReport WriteGeneralReport(std::int32_t recNo) {
    const std::string path = GeneralReportPath();
    // The old report is deleted first. When one existed, the new text is written atomically with
    // owner-only permission; otherwise it is appended.
    const bool replaced = deleteFileIfExists(path);
    GeneralReport report;
    report.text = GeneralReportText(recNo);
    ::mkdir(ReportsDir().c_str(), 0700); // a work folder: gone only when someone removed it
    if (replaced) {
        try {
            dbf::writeFileAtomically(path, report.text, 0600);
            report.fileWritten = true;
        } catch (const std::exception& e) {
            report.problem = dbf::failureReason(e);
        }
    } else if (auto problem = appendToFile(path, report.text)) {
        report.problem = *problem;
    } else {
        report.fileWritten = true;
    }
    std::string content;
    try {
        // After a successful write the returned text is what the file holds; a failed read-back
        // keeps the generated text.
        if (report.fileWritten && dbf::readFile(path, content))
            report.text = std::move(content);
    } catch (const std::exception&) {
    }
    return report;
}

} // namespace kelvane
