#include "CtlFrame.h"

#include "AppFolder.h"
#include "AppPaths.h"
#include "AppSecrets.h"
#include "MessageSink.h"
#include "dbf/EngineError.h"

#include <ostream>

namespace kelvane::ctl {

namespace {

class StreamSink : public MessageSink {
public:
    explicit StreamSink(std::ostream& err) : m_err(err) {}
    void information(const std::string& text) override { m_err << text << '\n'; }

private:
    std::ostream& m_err;
};

void printHelp(std::ostream& out) {
    out << "Usage: kelvanectl [--appdir DIR] COMMAND [ARGUMENTS...]\n"
           "Command-line companion of the Kelvane job scheduler.\n\n"
           "  --appdir DIR   the application folder (default: the folder of kelvanectl)\n"
           "  --help         this text; COMMAND --help shows the arguments of one command\n\n"
           "Commands:\n";
    for (const auto& c : commands()) {
        std::string head = "  " + c.name + (c.usage.empty() ? "" : " " + c.usage);
        out << head;
        if (head.size() < 34)
            out << std::string(34 - head.size(), ' ');
        else
            out << "\n" << std::string(34, ' ');
        out << c.summary << "\n";
    }
    out << "\nExit status: 0 success, 1 refused or failed, 2 wrong usage.\n";
}

} // namespace

const std::vector<Command>& commands() {
    static const std::vector<Command> all = [] {
        std::vector<Command> list;
        for (auto group : {installCommands})
            for (auto& c : group())
                list.push_back(std::move(c));
        return list;
    }();
    return all;
}

void expectArgs(const Command& command, const std::vector<std::string>& args, std::size_t min, std::size_t max) {
    if (args.size() < min || args.size() > max)
        throw UsageError("usage: kelvanectl " + command.name + (command.usage.empty() ? "" : " " + command.usage));
}

int runCtl(const std::vector<std::string>& argsIn, std::ostream& out, std::ostream& err) {
    StreamSink sink(err);
    setMessageSink(&sink);
    struct RestoreSink {
        ~RestoreSink() { setMessageSink(nullptr); }
    } restore;

    std::vector<std::string> args = argsIn;
    std::string appDir;
    try {
        std::size_t i = 0;
        while (i < args.size() && args[i].rfind("--", 0) == 0) {
            if (args[i] == "--help") {
                printHelp(out);
                return 0;
            }
            if (args[i] == "--appdir" && i + 1 < args.size()) {
                appDir = args[i + 1];
                i += 2;
                continue;
            }
            if (args[i].rfind("--appdir=", 0) == 0) {
                appDir = args[i].substr(9);
                ++i;
                continue;
            }
            throw UsageError("unknown option " + args[i] + " (see kelvanectl --help)");
        }
        if (i >= args.size())
            throw UsageError("no command given (see kelvanectl --help)");
        const std::string name = args[i];
        std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
        const Command* command = nullptr;
        for (const auto& c : commands())
            if (c.name == name)
                command = &c;
        if (!command)
            throw UsageError("unknown command \"" + name + "\" (see kelvanectl --help)");
        if (rest.size() == 1 && rest[0] == "--help") {
            out << "Usage: kelvanectl " << command->name << (command->usage.empty() ? "" : " " + command->usage)
                << "\n" << command->summary << "\n";
            return 0;
        }
        if (appDir.empty())
            appDir = ownProgramDir();
        setAppDir(appDir);
        loadAppSecrets(AppDir());
        Context context{AppDir(), out, err};
        return command->run(context, rest);
    } catch (const UsageError& e) {
        err << "kelvanectl: " << e.what() << "\n";
        return 2;
    } catch (const CommandError& e) {
        err << "kelvanectl: " << e.what() << "\n";
        return 1;
    } catch (const dbf::EngineError& e) {
        err << "kelvanectl: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "kelvanectl: " << e.what() << "\n";
        return 1;
    }
}

} // namespace kelvane::ctl
