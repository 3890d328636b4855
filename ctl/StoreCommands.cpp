// Commands on items and settings: show, delete, duplicate, suspend, resume, end-restarts, setting.
#include "CtlFrame.h"
#include "CtlLogin.h"
#include "InstanceChannel.h"
#include "engine/ItemCommands.h"
#include "store/AppSettings.h"
#include "store/ItemText.h"
#include "store/MORKelvaneDBTools.h"
#include "store/RestartMarker.h"
#include "store/SchedItemInfo.h"
#include "users/UserRights.h"

#include <algorithm>
#include <ostream>

namespace kelvane::ctl {

namespace {

// A running kelvane of the folder shows the change at once; without one there is nobody to tell.
void notifyKelvane(const Context& ctx, const std::string& line) {
    // The result of the send is not looked at, so a folder without a running kelvane still lets
    // the command succeed.
    InstanceChannel::send(ctx.appDir, line);
}

int showCommand(const Command& self, Context& ctx, const std::vector<std::string>& args) {
    expectArgs(self, args, 1, 1);
    const std::int32_t recNo = parseRecordNumber(args[0]);
    // The item is fetched through permittedItem for the logged-in user with the view/edit command
    // before anything is printed; each schedule column then becomes one COLUMN=value line with its
    // value quoted.
    const TSchedRecord item = permittedItem(loggedInUser(ctx), recNo, ItemCommand::ViewEdit);
    for (const auto& column : scheduleColumns())
        ctx.out << column.column << "=" << quoteItemValue(columnText(column, item)) << "\n";
    return 0;
}

int deleteCommand(const Command& self, Context& ctx, const std::vector<std::string>& args) {
    expectArgs(self, args, 1, 1);
    const std::int32_t recNo = parseRecordNumber(args[0]);
    // The item is read before the delete so that its title can still be printed once the row is
    // gone.
    const TSchedRecord item = permittedItem(loggedInUser(ctx), recNo, ItemCommand::Delete);
    // The order is the delete, then the message to a running kelvane, then the line on standard
    // output.
    SchedItemDelete(recNo);
    notifyKelvane(ctx, DeletedMessage(recNo));
    ctx.out << "Deleted item " << recNo << " (" << item.TITLE << ")\n";
    return 0;
}

int duplicateCommand(const Command& self, Context& ctx, const std::vector<std::string>& argsIn) {
    std::vector<std::string> args = argsIn;
    std::optional<std::string> description;
    // Only the first "--desc" with a value after it is taken out: for "7 --desc copy" the
    // arguments become "7" and the description "copy". A "--desc" in last place stays among the
    // arguments and meets the count check.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--desc" && i + 1 < args.size()) {
            description = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            break;
        }
    }
    expectArgs(self, args, 1, 1);
    const std::int32_t recNo = parseRecordNumber(args[0]);
    const TCurrentUser& user = loggedInUser(ctx);
    const TSchedRecord item = existingItem(recNo);
    // Without --desc, the description the main window's panel would show: none for a summary not visible.
    if (!description)
        description = MayViewSummary(user, item.AUTHOR) ? item.DESC : std::string();
    // The new record number is printed, and the running kelvane is told about the copy, not the
    // source.
    const std::int32_t copy = DuplicateItem(recNo, *description);
    notifyKelvane(ctx, RefreshMessage(108, copy));
    ctx.out << copy << "\n";
    return 0;
}

int setActive(const Command& self, Context& ctx, const std::vector<std::string>& args, bool active) {
    expectArgs(self, args, 1, 1);
    const std::int32_t recNo = parseRecordNumber(args[0]);
    // The logged-in user is looked up before the change, though its value is not used here.
    loggedInUser(ctx);
    // A false result is reported as a missing item.
    if (!SchedItemSetActive(recNo, active))
        throw CommandError("there is no scheduled item with record number " + std::to_string(recNo));
    notifyKelvane(ctx, RefreshMessage(active ? 106 : 109, recNo));
    ctx.out << (active ? "Resumed" : "Suspended") << " item " << recNo << "\n";
    return 0;
}

// As the main window's End Restarts command: a restart series in progress stops after its current launch.
int endRestartsCommand(const Command& self, Context& ctx, const std::vector<std::string>& args) {
    expectArgs(self, args, 1, 1);
    const std::int32_t recNo = parseRecordNumber(args[0]);
    loggedInUser(ctx);
    // Called only for its check on the record number; the item itself is dropped.
    existingItem(recNo);
    const bool ended = EndRestarts(recNo);
    std::string text = ended ? kRestartsEnded : kRestartsNotEnded;
    // Line breaks in either message become spaces so the text fits one line; when the restarts
    // were not ended, that text is the error instead of output.
    std::replace(text.begin(), text.end(), '\n', ' ');
    if (!ended)
        throw CommandError(text);
    ctx.out << text << "\n";
    return 0;
}

int suspendCommand(const Command& self, Context& ctx, const std::vector<std::string>& args) {
    return setActive(self, ctx, args, false);
}
int resumeCommand(const Command& self, Context& ctx, const std::vector<std::string>& args) {
    return setActive(self, ctx, args, true);
}

// True only for these two items of section OPTIONS.
bool isLoginSetting(const std::string& section, const std::string& item) {
    return section == "OPTIONS" && (item == "L234I" || item == "L234P");
}

int settingCommand(const Command& self, Context& ctx, const std::vector<std::string>& args) {
    // get needs SECTION ITEM (three arguments in all) and put needs SECTION ITEM VALUE (four); any
    // other shape is a usage error before the login is looked up.
    if (args.empty() || (args[0] != "get" && args[0] != "put") || (args[0] == "get" && args.size() != 3) ||
        (args[0] == "put" && args.size() != 4))
        throw UsageError("usage: kelvanectl " + self.name + " " + self.usage);
    loggedInUser(ctx);
    const std::string& section = args[1];
    const std::string& item = args[2];
    if (args[0] == "get") {
        // Only L234P is refused on get; L234I may be read.
        if (section == "OPTIONS" && item == "L234P")
            throw CommandError("the stored login password is never shown");
        std::string value;
        bool found = true;
        // The value is preset to a single NUL character; if it comes back unchanged from
        // GetSetting, the setting is reported as missing.
        const std::string marker = std::string(1, '\0');
        value = marker;
        GetSetting(section, item, value);
        found = value != marker;
        if (!found)
            throw CommandError("there is no setting " + item + " in section " + section);
        ctx.out << value << "\n";
        return 0;
    }
    // Neither login item may be written, whatever the value.
    if (isLoginSetting(section, item))
        throw CommandError("L234I and L234P are written only by a login");
    // A successful put prints nothing.
    PutSetting(section, item, args[3]);
    return 0;
}

} // namespace

std::vector<Command> storeCommands() {
    return {
        makeCommand("show", "N", "print every column of item N as COLUMN=value lines", showCommand),
        makeCommand("delete", "N", "delete item N with everything that belongs to it", deleteCommand),
        makeCommand("duplicate", "N [--desc TEXT]", "duplicate item N; prints the new record number", duplicateCommand),
        makeCommand("suspend", "N", "suspend item N (it keeps its place but does not run)", suspendCommand),
        makeCommand("resume", "N", "resume a suspended item", resumeCommand),
        makeCommand("end-restarts", "N", "end the restarts of item N: a run in progress stops after its current launch",
                    endRestartsCommand),
        makeCommand("setting", "get SECTION ITEM | put SECTION ITEM VALUE", "read or change one stored setting",
                    settingCommand),
    };
}

} // namespace kelvane::ctl
