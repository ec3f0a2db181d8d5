// kelpack: builds, inspects and unpacks lesson bundles. Exit status 0 on success, 1 on an
// error, 2 when the command line is wrong.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "Command.h"
#include "Output.h"

namespace kelpack {

// Outside the anonymous namespace because main, after the namespace closes, returns it too.
constexpr int kExitError = 1;

namespace {

constexpr int kExitUsage = 2;

// Built once; this order is the order of the commands in the overview.
const std::vector<const Command*>& AllCommands() {
    static const std::vector<const Command*> commands{
        &BuildCommand(), &RehostCommand(),  &PackCommand(),   &InfoCommand(),
        &ListCommand(),  &ExtractCommand(), &VerifyCommand(), &SwfInfoCommand(),
    };
    return commands;
}

// Exact name match; nullptr when no command has that name.
const Command* FindCommand(const std::string& name) {
    for (const Command* command : AllCommands())
        if (command->Name == name)
            return command;
    return nullptr;
}

void PrintOverview(std::FILE* out) {
    std::fprintf(out,
                 "usage: kelpack COMMAND [ARGUMENTS]\n\n"
                 "Builds, inspects, checks and unpacks lesson bundles: the player executable "
                 "with its\nlessons appended.\n\ncommands:\n");
    for (const Command* command : AllCommands())
        std::fprintf(out, "  %s\n      %s\n", command->Synopsis.c_str(), command->Summary.c_str());
    std::fprintf(out,
                 "  help [COMMAND]\n      this overview, or a command's description\n\n"
                 "\"kelpack COMMAND --help\" describes a command, \"kelpack --version\" gives the "
                 "version.\nExit status: 0 done, 1 error, 2 wrong command line.\n");
}

void PrintUsage(const Command& command, std::FILE* out) {
    std::fprintf(out, "usage: kelpack %s\n\n%s", command.Synopsis.c_str(),
                 command.Description.c_str());
}

// A "--" ends the search, so "-h" or "--help" after it is left to the command as an argument.
bool AsksForHelp(const std::vector<std::string>& args) {
    const auto end = std::find(args.begin(), args.end(), "--");
    return std::any_of(args.begin(), end,
                       [](const std::string& a) { return a == "-h" || a == "--help"; });
}

int Help(const std::vector<std::string>& topics) {
    if (topics.empty()) {
        PrintOverview(stdout);
        return 0;
    }
    // More than one topic counts as no such command; the error then names only the first topic.
    const Command* command = topics.size() == 1 ? FindCommand(topics[0]) : nullptr;
    if (!command) {
        PrintError("no such command: " + topics[0]);
        PrintOverview(stderr);
        return kExitUsage;
    }
    PrintUsage(*command, stdout);
    return 0;
}

int RunCommand(const Command& command, const std::vector<std::string>& args) {
    // Help is checked before parsing, so "--help" works even when required options are missing.
    if (AsksForHelp(args)) {
        PrintUsage(command, stdout);
        return 0;
    }
    try {
        return command.Run(
            ParseArguments(args, command.Options, command.MinPositional, command.MaxPositional));
    } catch (const UsageError& e) {
        PrintError(command.Name + ": " + e.what());
        PrintUsage(command, stderr);
        return kExitUsage;
    }
}

int Main(const std::vector<std::string>& args) {
    if (args.empty()) {
        PrintOverview(stderr);
        return kExitUsage;
    }
    const std::string& name = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // "help", "--help" and "-h" all lead to Help with the remaining words as topics.
    if (name == "help" || name == "--help" || name == "-h")
        return Help(rest);
    if (name == "--version") {
        std::printf("kelpack %s\n", KEL_VERSION);
        return 0;
    }
    const Command* command = FindCommand(name);
    if (!command) {
        PrintError("unknown command: " + name);
        PrintOverview(stderr);
        return kExitUsage;
    }
    // Any std::exception from a command becomes one error line and exit status 1.
    try {
        return RunCommand(*command, rest);
    } catch (const std::exception& e) {
        PrintError(e.what());
        return kExitError;
    }
}

}  // namespace
}  // namespace kelpack

int main(int argc, char** argv) {
    // argv[0], the program's own name, is left out, so the first word passed on is the command's
    // name.
    const int status = kelpack::Main(std::vector<std::string>(argv + 1, argv + argc));
    // Output that did not arrive (a full disk, a closed pipe) makes a done command a failed one.
    if (!kelpack::FinishStandardOutput() && status == 0)
        return kelpack::kExitError;
    // A nonzero status stands as it is; only a status of 0 is turned into a failure when standard
    // output could not be finished.
    return status;
}
