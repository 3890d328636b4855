/*
 * Builds and stores the date/time value an item passes on its command line. The dialog's choice
 * holds indices into the three entry tables; BuildSystemParameter joins the chosen date and time
 * formats and their samples with the delimiter, and prefixes "MORDT=" or "xMORDT=".
 * LoadSystemParameters fills a choice from the item's first row, and SaveSystemParameters settles
 * the delimiter, builds the value, replaces that row through ReplaceUtilityRows and then updates
 * the working record. Stored indices pass through clampIndex, so an out-of-range value falls back
 * to the first entry of its list.
 */
#include "SystemParameters.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "MORApolloHelpers.h"
#include "Words.h"
#include "utilities/UtilityRows.h"

namespace kelvane {

namespace {

// Format, filler, ">" and the sample of May 31, 1998 at 01:35 PM. Three formats read "dddmmmdddyyyy",
// "ddd-yyyy-mm-31" and "ddd.yyyy.mm.31" in earlier lists, which printed the day name twice or a fixed 31 on
// every other day; they now follow their samples.
constexpr const char* kDateEntries[] = {
    "yyyy-mm-dd          > 1998-05-31",      "yyyy.mm.dd          > 1998.05.31",
    "yyyymmdd            > 19980531",        "mm-dd-yyyy          > 05-31-1998",
    "mm.dd.yyyy          > 05.31.1998",      "mmddyyyy            > 05311998",
    "mmm_dd_yyyy         > May_31_1998",     "mmm-dd-yyyy         > May-31-1998",
    "mmm.dd.yyyy         > May.31.1998",     "mmmddyyyy           > May311998",
    "ddd_mmm_dd_yyyy     > Sun_May_31_1998", "ddd-mmm-dd-yyyy     > Sun-May-31-1998",
    "ddd.mmm.dd.yyyy     > Sun.May.31.1998", "dddmmmddyyyy        > SunMay311998",
    "dd-mm-yyyy          > 31-05-1998",      "dd.mm.yyyy          > 31.05.1998",
    "ddmmyyyy            > 31051998",        "ddd-mm-dd-yyyy      > Sun-05-31-1998",
    "ddd.mm.dd.yyyy      > Sun.05.31.1998",  "dddmmddyyyy         > Sun05311998",
    "ddd.dd.mm.yyyy      > Sun.31.05.1998",  "ddd-dd-mm-yyyy      > Sun-31-05-1998",
    "ddd-yyyy-mm-dd      > Sun-1998-05-31",  "ddd.yyyy.mm.dd      > Sun.1998.05.31",
    "dddyyyymmdd         > Sun19980531",
};
constexpr const char* kTimeEntries[] = {
    "hh:mm_am/pm         > 01:35_PM",
    "hh:mmam/pm          > 01:35PM",
    "hh:mm               > 13:35",
};
constexpr const char* kDelimiterEntries[] = {
    "+  (plus sign)", "^  (carot)", "_  (underscore)", "~  (tilde)", "@ (at symbol)", "!    (exclamation mark)",
};

// The array reference only supplies N: for the date list of 25 entries, an index of -1 or 25 gives
// 0.
template <std::size_t N> int clampIndex(int index, const char* const (&)[N]) {
    return index >= 0 && index < static_cast<int>(N) ? index : 0;
}

constexpr const char* kProcedure = "SystemParameters^SaveSystemParameters";

} // namespace

std::span<const char* const> SystemDateEntries() {
    return kDateEntries;
}
std::span<const char* const> SystemTimeEntries() {
    return kTimeEntries;
}
std::span<const char* const> SystemDelimiterEntries() {
    return kDelimiterEntries;
}

std::string EntryFormat(const char* entry) {
    const std::string text(entry);
    // Without a '>', find gives npos and substr keeps the whole entry, which is then trimmed.
    return trimmed(text.substr(0, text.find('>')));
}

std::string EntrySample(const char* entry) {
    const std::string text(entry);
    const std::size_t mark = text.find('>');
    return mark == std::string::npos ? std::string() : trimmed(text.substr(mark + 1));
}

char DelimiterCharacter(int index) {
    // The character is the entry's first byte, so index 1 gives '^', and an out-of-range index
    // falls back to entry 0, '+'.
    return kDelimiterEntries[clampIndex(index, kDelimiterEntries)][0];
}

std::string SystemParameterBuild::sampleLabel() const {
    // rfind from position 0 can only match at the start, so this tests whether the parameter
    // begins with "xMORDT=".
    return parameter.rfind("xMORDT=", 0) == 0 ? sample : "MORDT=" + sample;
}

void SettleDelimiter(SystemParameterChoice& choice) {
    if (!choice.date || !choice.time)
        choice.delimiter = false;
}

SystemParameterBuild BuildSystemParameter(const SystemParameterChoice& choice, const SystemParameterBuild& previous) {
    // Starting from previous keeps its format and sample when neither date nor time is chosen; the
    // parameter is still rebuilt from that kept sample.
    SystemParameterBuild b = previous;
    const char* date = kDateEntries[clampIndex(choice.dateIndex, kDateEntries)];
    const char* time = kTimeEntries[clampIndex(choice.timeIndex, kTimeEntries)];
    const std::string between = std::string(1, DelimiterCharacter(choice.delimiterIndex));
    if (choice.date && choice.time) {
        // The delimiter goes between the parts only when both are chosen and it is checked: date
        // entry 0, time entry 2 and delimiter entry 3 give the format "yyyy-mm-dd~hh:mm".
        const std::string l = choice.delimiter ? between : std::string();
        b.format = EntryFormat(date) + l + EntryFormat(time);
        b.sample = EntrySample(date) + l + EntrySample(time);
    } else if (choice.date) {
        b.format = EntryFormat(date);
        b.sample = EntrySample(date);
    } else if (choice.time) {
        b.format = EntryFormat(time);
        b.sample = EntrySample(time);
    }
    b.parameter = (choice.prefix ? "MORDT=" : "xMORDT=") + b.sample;
    return b;
}

void ResetSystemParameterDefaults(SystemParameterChoice& choice) {
    choice.date = choice.time = choice.delimiter = true;
    choice.dateIndex = choice.timeIndex = choice.delimiterIndex = 0;
}

SystemParameterChoice LoadSystemParameters(std::int32_t recNo) {
    SystemParameterChoice choice;
    bool found = false;
    ReadUtilityRows(MORParmDTPath(), recNo, [&](const dbf::Table& t) {
        if (found)
            return; // the first row of the item counts, as at launch
        found = true;
        choice.pass = true;
        // Any "xMORDT" in the stored text marks the prefix as left out; the stored sample itself
        // is not read back.
        choice.prefix = t.getString("MOR_PARM").find("xMORDT") == std::string::npos;
        choice.date = t.getLogical("CHKBX_DT");
        choice.time = t.getLogical("CHKBX_TM");
        choice.delimiter = t.getLogical("CHKBX_DIL");
        choice.dateIndex = clampIndex(static_cast<int>(t.getInteger("DTFMT_VAL")), kDateEntries);
        choice.timeIndex = clampIndex(static_cast<int>(t.getInteger("TMFMT_VAL")), kTimeEntries);
        choice.delimiterIndex = clampIndex(static_cast<int>(t.getInteger("DIL_VAL")), kDelimiterEntries);
    });
    return choice;
}

std::string StoredSystemParameter(std::int32_t recNo) {
    std::string parm;
    TMOR_Apollo handle(MORParmDTPath());
    TableOpen(handle);
    for (auto& t = handle.table(); !t.eof(); t.skip())
        if (t.getInteger("REC_NO") == recNo) {
            parm = t.getString("MOR_PARM");
            break;
        }
    TableClose(handle);
    return parm;
}

std::optional<std::string> SaveSystemParameters(std::int32_t recNo, const SystemParameterChoice& given,
                                                TSchedRecord& working, std::string& shown) {
    SystemParameterChoice choice = given;
    // Settled before the check and the write, so CHKBX_DIL is never stored as set unless both date
    // and time are.
    SettleDelimiter(choice);
    // Without date and time there is nothing to pass; storing whatever was shown last would pass a value the
    // user switched off.
    if (choice.pass && !choice.date && !choice.time)
        return std::string(kNothingToPassMessage);
    // An empty previous is enough here: the refusal above ensures that a passed value has a date
    // or a time to build from.
    const SystemParameterBuild b = BuildSystemParameter(choice, {});
    auto failed = ReplaceUtilityRows(MORParmDTPath(), recNo, kProcedure, "The system parameters", [&](dbf::Table& t) {
        // With pass cleared nothing is appended, so the replace only removes the item's rows.
        if (!choice.pass)
            return;
        t.appendBlank();
        t.replaceInteger("REC_NO", recNo);
        t.replaceInteger("DTFMT_VAL", choice.dateIndex);
        t.replaceInteger("TMFMT_VAL", choice.timeIndex);
        t.replaceInteger("DIL_VAL", choice.delimiterIndex);
        t.replaceLogical("CHKBX_DT", choice.date);
        t.replaceLogical("CHKBX_TM", choice.time);
        t.replaceLogical("CHKBX_DIL", choice.delimiter);
        t.replaceString("DT_FORMAT", b.format);
        t.replaceString("MOR_PARM", b.parameter);
        t.commit();
    });
    if (failed)
        return failed;
    working.KVSYSPARMS = choice.pass;
    working.Changed = 1;
    shown = choice.pass ? b.parameter : std::string();
    return std::nullopt;
}

} // namespace kelvane
