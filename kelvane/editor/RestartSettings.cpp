#include "RestartSettings.h"

#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "logs/OperationLog.h"
#include "store/RestartMarker.h"

#include <charconv>
#include <limits>
#include <optional>

namespace kelvane {

namespace {

constexpr const char* kSaveProcedure = "RestartSettings^SaveRestartSettings";

// A box's text as a count: blank is 0; anything but digits (around blanks) or beyond 32 bits is refused.
bool parseCount(const std::string& text, std::int32_t& value) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        value = 0;
        return true;
    }
    const auto last = text.find_last_not_of(" \t");
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    if (*begin < '0' || *begin > '9')
        return false; // from_chars would take a sign
    std::int64_t parsed = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, parsed);
    if (ec != std::errc() || ptr != end || parsed > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(parsed);
    return true;
}

std::string invalidCountMessage(const char* box) {
    return std::string("Invalid value in \"") + box + "\".  You may only type whole numbers from 0 to 2147483647.";
}

// Tells the item's row at once whether restart settings exist, so that the row matches the marker even when
// the editor is cancelled. Null when written (or when the item has no row); else what to tell the user.
std::optional<std::string> writeRestartsExist(std::int32_t recNo, bool exist) {
    TMOR_Apollo handle(ScheduleTablePath());
    try {
        TableOpen(handle);
        auto& t = handle.table();
        if (SeekItemRow(t, recNo)) {
            t.edit();
            t.replaceLogical("RSTART_EX", exist);
            t.commit();
        }
        TableClose(handle);
    } catch (const std::exception& e) {
        WriteOperationLog(kSaveProcedure, "^Updating restart settings exist in table^", e);
        return std::string("The schedule table could not be updated now (") + e.what() +
               ").  The restart settings will be stored when you save the scheduled item.";
    }
    return std::nullopt;
}

} // namespace

RestartValues RestartValuesFromRecord(const TSchedRecord& r, TDateTime now) {
    RestartValues v;
    if (r.INFINSTART)
        v.choice = RestartChoice::Unlimited;
    else if (r.RESTARTS > 0)
        v.choice = RestartChoice::SpecifiedNumber;
    v.secondsText = std::to_string(r.DELAYSECS);
    v.numberText = std::to_string(r.RESTARTS);
    v.stopOn = r.RUNSTOP_ON;
    v.stopDate = v.stopTime = r.RUNSTOP_ON ? r.RUNSTOP_DT : now;
    return v;
}

RestartControls RestartControlsFor(RestartChoice choice, bool stopChecked) {
    RestartControls c;
    if (choice == RestartChoice::DoNotRestart)
        return c;
    c.seconds = true;
    c.number = choice == RestartChoice::SpecifiedNumber;
    c.stopCheck = true;
    c.stopPanel = stopChecked;
    return c;
}

RestartSaveResult SaveRestartSettings(std::int32_t recNo, TSchedRecord& record, EditorMode mode,
                                      const RestartValues& values) {
    RestartSaveResult result;
    std::int32_t seconds = 0, number = 0;
    // Hidden boxes do not count: their values are replaced by 0 below.
    if (values.choice != RestartChoice::DoNotRestart) {
        if (!parseCount(values.secondsText, seconds)) {
            result.message = invalidCountMessage("Total seconds to pause between restarts");
            result.control = kRestartSecondsControl;
            return result;
        }
        if (values.choice == RestartChoice::SpecifiedNumber && !parseCount(values.numberText, number)) {
            result.message = invalidCountMessage("Specified number of times to restart the scheduled item");
            result.control = kRestartNumberControl;
            return result;
        }
    }

    TSchedRecord w = record;
    if (values.choice == RestartChoice::DoNotRestart) {
        w.RUNSTOP_ON = false;
        w.RESTARTS = 0;
        w.DELAYSECS = 0;
        w.INFINSTART = false;
        w.RSTART_EX = false;
        EndRestarts(recNo);
        // A marker left behind would let a running series go on.
        if (RestartMarkerExists(recNo))
            result.warnings.emplace_back(kEndRestartsProblemMessage);
    } else {
        const bool unlimited = values.choice == RestartChoice::Unlimited;
        CreateRestartMarker(recNo);
        std::string marker;
        if (!RestartMarkerExists(recNo, &marker))
            result.warnings.push_back("The file " + marker +
                                      " could not be created.  Without it the scheduled item will not be "
                                      "restarted.  Please check that Kelvane may write to that folder.");
        const DateParts day = DecodeDateTime(values.stopDate), time = DecodeDateTime(values.stopTime);
        w.RUNSTOP_DT = EncodeDateTime({day.year, day.month, day.day, time.hour, time.minute, 0, 0});
        w.RUNSTOP_ON = values.stopOn;
        w.RESTARTS = unlimited ? 0 : number;
        w.DELAYSECS = seconds;
        w.INFINSTART = unlimited;
        // A count of 0 launches the item once only, whatever the pause: no restart settings exist then.
        w.RSTART_EX = unlimited || number != 0;
    }
    if (mode == EditorMode::Edit)
        if (auto warning = writeRestartsExist(recNo, w.RSTART_EX))
            result.warnings.push_back(*warning);
    if (w != record)
        w.Changed = 1;
    record = w;
    result.saved = true;
    return result;
}

} // namespace kelvane
