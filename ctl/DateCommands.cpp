// Commands on an item's date lists and the libraries of named lists: dates, dates-lib.
#include "CtlFrame.h"
#include "CtlLogin.h"
#include "InstanceChannel.h"
#include "Words.h"
#include "editor/DateListBuilder.h"
#include "engine/ItemCommands.h"
#include "users/UserRights.h"

#include <algorithm>
#include <ostream>

namespace kelvane::ctl {

namespace {

// Takes --include (and --desc TEXT when allowed) out of the arguments.
DateListKind takeKind(std::vector<std::string>& args) {
    // Only the first "--include" is removed; a second one stays among the arguments and fails the
    // argument count later.
    auto it = std::find(args.begin(), args.end(), "--include");
    if (it == args.end())
        return DateListKind::Exclude;
    args.erase(it);
    return DateListKind::Include;
}

std::optional<std::string> takeDescription(std::vector<std::string>& args) {
    // The bound stops one word short of the end, so a trailing "--desc" with no text is left in
    // place and leads to a usage error.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--desc") {
            std::string text = args[i + 1];
            // Both the option and its text are removed, so the positions that remain match the
            // command's usage.
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            return text;
        }
    return std::nullopt;
}

std::int32_t parseListId(const std::string& text) {
    // The same rules as a record number (a whole number from 1 to 2147483647), with its own
    // message.
    try {
        return parseRecordNumber(text);
    } catch (const UsageError&) {
        throw UsageError("not a list id: \"" + text + "\"");
    }
}

void printEntries(Context& ctx, DateListKind kind, const std::vector<DatesListRec>& entries) {
    for (const DatesListRec& e : entries)
        ctx.out << tabField(DateEntryText(kind, e.date)) << "\t" << tabField(e.description) << "\n";
}

std::string oneLine(std::string text) {
    // Store messages can hold carriage returns; replacing them keeps the CommandError on the
    // single line runCtl prints.
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

int datesCommand(const Command& self, Context& ctx, const std::vector<std::string>& argsIn) {
    std::vector<std::string> args = argsIn;
    const DateListKind kind = takeKind(args);
    expectArgs(self, args, 1, 1);
    const std::int32_t recNo = parseRecordNumber(args[0]);
    // Only the refusal matters here: the item is loaded to check the user's right to view it, and
    // then it is dropped.
    permittedItem(loggedInUser(ctx), recNo, ItemCommand::ViewEdit);
    printEntries(ctx, kind, LoadItemDates(kind, recNo));
    return 0;
}

int libraryCommand(const Command& self, Context& ctx, const std::vector<std::string>& argsIn) {
    std::vector<std::string> args = argsIn;
    const DateListKind kind = takeKind(args);
    const std::optional<std::string> description = takeDescription(args);
    const std::string usage = "usage: kelvanectl " + self.name + " " + self.usage;
    if (args.empty())
        throw UsageError(usage);
    const std::string verb = args[0];
    // "--desc" belongs only to save; with any other verb the line is refused, even when it would
    // otherwise be valid.
    if (description && verb != "save")
        throw UsageError(usage);

    if (verb == "list" && args.size() == 1) {
        // Listing needs a valid login even though the user is not used further.
        loggedInUser(ctx);
        for (const RecTitleInfo& info : LibraryLists(kind))
            ctx.out << info.listId << "\t" << tabField(info.name) << "\t" << LibraryEntries(kind, info.listId).size()
                    << "\n";
        return 0;
    }
    if (verb == "show" && args.size() == 2) {
        const std::int32_t listId = parseListId(args[1]);
        loggedInUser(ctx);
        const auto lists = LibraryLists(kind);
        auto it = std::find_if(lists.begin(), lists.end(), [&](const RecTitleInfo& i) { return i.listId == listId; });
        if (it == lists.end())
            throw CommandError("there is no library list with id " + std::to_string(listId));
        printEntries(ctx, kind, LibraryEntries(kind, listId));
        return 0;
    }
    if (verb == "save" && args.size() == 3) {
        const std::int32_t recNo = parseRecordNumber(args[2]);
        // Saving copies the item's list into the library, yet it asks for the right to change item
        // N.
        editableItem(loggedInUser(ctx), recNo);
        // The list id starts at 0; what the save leaves in info.listId is printed below.
        RecTitleInfo info{args[1], description.value_or(std::string()), 0};
        if (auto failed = SaveLibraryListReplacingName(kind, info, LoadItemDates(kind, recNo)))
            throw CommandError(oneLine(*failed));
        ctx.out << info.listId << "\n";
        return 0;
    }
    if (verb == "load" && args.size() == 3) {
        const std::int32_t listId = parseListId(args[1]);
        const std::int32_t recNo = parseRecordNumber(args[2]);
        editableItem(loggedInUser(ctx), recNo);
        const auto lists = LibraryLists(kind);
        // The list id is checked against the library first, so an unknown id is named as such
        // instead of leading to an empty append.
        if (std::none_of(lists.begin(), lists.end(), [&](const RecTitleInfo& i) { return i.listId == listId; }))
            throw CommandError("there is no library list with id " + std::to_string(listId));
        // As the builder does: appended to the item's list, then saved with the builder's rules.
        if (auto failed = AppendItemDatesAndFlag(kind, recNo, LibraryEntries(kind, listId)))
            throw CommandError(oneLine(*failed));
        // Tells a running instance to refresh item recNo, as the builder's save would.
        InstanceChannel::send(ctx.appDir, RefreshMessage(109, recNo));
        // Prints the number of dates the item holds after the append, read back from the store.
        ctx.out << LoadItemDates(kind, recNo).size() << "\n";
        return 0;
    }
    // Any other verb, or a known verb with the wrong number of arguments, ends here.
    throw UsageError(usage);
}

} // namespace

std::vector<Command> dateCommands() {
    return {
        makeCommand("dates", "N [--include]",
                    "print item N's dates to exclude (with --include: its custom run dates), one a line with its "
                    "description after a tab",
                    datesCommand),
        makeCommand("dates-lib", "list | show ID | save NAME N [--desc TEXT] | load ID N  [--include]",
                    "the library of named date lists: list them (id, name, entries), show one, save item N's "
                    "list under NAME (replacing a list of that name; prints its id), or append list ID to item N's "
                    "list and save it",
                    libraryCommand),
    };
}

} // namespace kelvane::ctl
