// kelpack list: a bundle's item trees and its catalogue entries resolved to their items.

#include "BundleView.h"
#include "Command.h"
#include "Report.h"

namespace kelpack {

namespace {

int RunList(const Arguments& args) {
    const BundleView view(args.Positional[0]);
    if (args.Has("--json"))
        PrintJson(ListingJson(view));
    else
        PrintListing(view);
    return ReportProblems(view);
}

}  // namespace

const Command& ListCommand() {
    static const Command command{
        "list",
        "list BUNDLE [--json]",
        "every item and catalogue entry, and where each lesson unpacks",
        "Prints every package's items (display name, the name it unpacks to, stored size,\n"
        "compressed or not, extra attributes; folder items with their content) and every\n"
        "catalogue entry, numbered from 1, with its ID and System, the item it names and the\n"
        "path it unpacks to in the player's work folder, or why it does not resolve.\n"
        "It shows what each lesson is and where it unpacks, before extract or rehost.\n"
        "--json prints the summary of \"info\" with the items and entries added; an entry\n"
        "keeps its ID and System texts and adds the number and truth value read from them.\n"
        "A file that carries no bundle is refused with nothing printed on stdout. Every\n"
        "problem found is also reported on stderr, and the exit status is then 1.\n",
        {{"--json", false, false}},
        1,
        1,
        RunList,
    };
    return command;
}

}  // namespace kelpack
