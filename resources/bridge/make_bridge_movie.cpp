// make_bridge_movie OUT.swf: writes the Flash control's bridge movie. The player loads it into a
// high level of every AVM1 lesson movie (see MovieBridge.h); being a SWF 8 movie, its code may
// use ExternalInterface whatever the lesson's version, and it offers the page two callbacks
// that act on _level0:
//   kelTSetProperty(target, index, value)  setProperty(target, index, value)
//   kelSetVariable(name, value)            set(name, value)
// Targets and names reach it already written from _level0. Once both are offered, it calls the
// page's kelBridgeReady().

#include <cstdio>
#include <exception>

#include "ReplaceFile.h"
#include "SwfWriter.h"

namespace {

using kel::swf::Actions;

// flash.external.ExternalInterface
Actions& PushExternalInterface(Actions& code) {
    return code.PushString("flash")
        .GetVariable()
        .PushString("external")
        .GetMember()
        .PushString("ExternalInterface")
        .GetMember();
}

// ExternalInterface.addCallback(name, null, function (params) { body; return true; })
void AddCallback(Actions& code, const char* name, std::initializer_list<std::string_view> params,
                 Actions body) {
    body.PushBool(true).Return();
    code.DefineFunction(params, body).PushNull().PushString(name).PushNumber(3);
    PushExternalInterface(code).PushString("addCallback").CallMethod().Pop();
}

kel::swf::Movie BridgeMovie() {
    kel::swf::Movie movie;
    movie.Width = 1;
    movie.Height = 1;
    Actions& code = movie.FrameActions;
    AddCallback(code, "kelTSetProperty", {"target", "index", "value"},
                Actions()
                    .PushString("target")
                    .GetVariable()
                    .PushString("index")
                    .GetVariable()
                    .PushString("value")
                    .GetVariable()
                    .SetProperty());
    AddCallback(
        code, "kelSetVariable", {"name", "value"},
        Actions().PushString("name").GetVariable().PushString("value").GetVariable().SetVariable());
    code.PushString("kelBridgeReady").PushNumber(1);
    PushExternalInterface(code).PushString("call").CallMethod().Pop();
    return movie;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_bridge_movie OUT.swf\n", stderr);
        return 2;
    }
    try {
        const std::vector<uint8_t> bytes = kel::swf::WriteMovie(BridgeMovie(), false);
        kel::ReplacingFile file(argv[1], 0666);
        file.Write(bytes.data(), bytes.size());
        file.Commit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_bridge_movie: %s\n", e.what());
        return 1;
    }
    return 0;
}
