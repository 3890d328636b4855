/*
 * Maps the dialog's four time-range rows to and from the record's four groups of TR_EXCLU fields
 * through one table of member pointers, so every function walks the rows in the same order.
 * StoreTimeRanges builds a changed copy of the record, lets CheckTimeRanges judge that copy, and
 * writes it back only when it passes and differs. ClearTimeRanges resets all four groups.
 * CheckNotAllDaysExcluded undoes the day-box click that would leave all seven days checked.
 */
#include "TimeRanges.h"

#include "editor/ItemSave.h"

namespace kelvane {

namespace {

struct RangeFields {
    std::string TSchedRecord::*enabled;
    double TSchedRecord::*from;
    double TSchedRecord::*to;
};

// Entry i is dialog row i; the loops index this table with rows.size(), which is also 4.
constexpr RangeFields kRanges[4] = {
    {&TSchedRecord::TR_EXCLUE1, &TSchedRecord::TR_EXCLU1F, &TSchedRecord::TR_EXCLU1T},
    {&TSchedRecord::TR_EXCLUE2, &TSchedRecord::TR_EXCLU2F, &TSchedRecord::TR_EXCLU2T},
    {&TSchedRecord::TR_EXCLUE3, &TSchedRecord::TR_EXCLU3F, &TSchedRecord::TR_EXCLU3T},
    {&TSchedRecord::TR_EXCLUE4, &TSchedRecord::TR_EXCLU4F, &TSchedRecord::TR_EXCLU4T},
};

// Date and seconds are ignored: 12:00:00 on one day and 12:00:40 on another count as the same
// minute.
bool sameMinute(TDateTime a, TDateTime b) {
    const DateParts x = DecodeDateTime(a), y = DecodeDateTime(b);
    return x.hour == y.hour && x.minute == y.minute;
}

// The picker's time, unless it shows the stored time: reopening and pressing OK then changes nothing.
double pickedTime(double stored, TDateTime picked) {
    if (sameMinute(stored, picked))
        return stored;
    // A new time keeps only its hour and minute, so 09:15:37 is stored as 09:15 with no date part.
    const DateParts p = DecodeDateTime(picked);
    return EncodeTime(p.hour, p.minute);
}

} // namespace

TimeRangeRows TimeRangesFromRecord(const TSchedRecord& record) {
    TimeRangeRows rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Any other text, such as "y" or blank, shows the row unchecked.
        rows[i].enabled = record.*kRanges[i].enabled == "Y";
        rows[i].from = record.*kRanges[i].from;
        rows[i].to = record.*kRanges[i].to;
    }
    return rows;
}

TimeRangeStoreResult StoreTimeRanges(TSchedRecord& record, const TimeRangeRows& rows) {
    TSchedRecord candidate = record;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        candidate.*kRanges[i].enabled = rows[i].enabled ? "Y" : "N";
        candidate.*kRanges[i].from = pickedTime(record.*kRanges[i].from, rows[i].from);
        candidate.*kRanges[i].to = pickedTime(record.*kRanges[i].to, rows[i].to);
    }
    TimeRangeStoreResult result;
    // On a refusal the first value is the row (1..4) and the second the message; row 2 names the
    // control "TimeFrom2".
    if (auto refused = CheckTimeRanges(candidate)) {
        result.row = refused->first;
        result.message = refused->second;
        result.control = "TimeFrom" + std::to_string(refused->first);
        return result;
    }
    result.stored = true;
    result.changed = candidate != record;
    // The record is left alone when nothing differs, so Changed is not set by a no-op OK.
    if (result.changed) {
        candidate.Changed = 1;
        record = candidate;
    }
    return result;
}

bool ClearTimeRanges(TSchedRecord& record) {
    bool changed = false;
    for (const RangeFields& range : kRanges) {
        // The old values are tested before the reset, so clearing ranges that are already clear
        // returns false.
        if (record.*range.enabled != "N" || record.*range.from != 0 || record.*range.to != 0)
            changed = true;
        record.*range.enabled = "N";
        record.*range.from = 0;
        record.*range.to = 0;
    }
    return changed;
}

DayBoxCheck CheckNotAllDaysExcluded(std::array<bool, 7>& boxes, int clicked) {
    DayBoxCheck check;
    if (!AllDaysExcluded(boxes))
        return check;
    check.allExcluded = true;
    check.message = kAllDaysExcludedMessage;
    // A clicked index outside 0..6 leaves the boxes as they are, yet the message is still
    // returned.
    if (clicked >= 0 && clicked < 7)
        boxes[static_cast<std::size_t>(clicked)] = false;
    return check;
}

} // namespace kelvane
