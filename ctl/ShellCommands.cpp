// Commands that talk to a running kelvane: post.
#include "CtlFrame.h"
#include "InstanceChannel.h"

#include <ostream>

namespace kelvane::ctl {

namespace {

// Exactly one argument. A four-character message must lie between "2024" and "2029" in string
// order, which admits only those six numbers: "2030" sorts above "2029" and is refused, as is any
// other text but mor-kelvane.
int postCommand(const Command& self, Context& ctx, const std::vector<std::string>& args) {
    expectArgs(self, args, 1, 1);
    const std::string& message = args[0];
    const bool number = message.size() == 4 && message >= "2024" && message <= "2029";
    if (!number && message != "mor-kelvane")
        throw UsageError("MSG is a message number from 2024 to 2029, or mor-kelvane");
    std::string error;
    // A failed send becomes a CommandError carrying the text the channel wrote into error.
    if (!InstanceChannel::send(ctx.appDir, message, &error))
        throw CommandError(error);
    return 0;
}

} // namespace

std::vector<Command> shellCommands() {
    return {makeCommand("post", "MSG",
                        "send a message to the running kelvane: 2024 show, 2025 service mode, 2026 close, 2027 hide, "
                        "2028 check now, 2029 minimise, mor-kelvane show or hide",
                        postCommand)};
}

} // namespace kelvane::ctl
