// The engine executable: one game, run from its working folder. The command
// line is read only where the engine started the program to show a box.
#include "base/GxLog.h"
#include "engine/GxCore.h"
#include "io/GxFileSystem.h"
#include "platform/window/message_box.h"

int main(int argc, char** argv) {
    if (const int boxStatus = pwin::message_box_process(argc, argv); boxStatus >= 0) return boxStatus;
    // Nothing knows yet where the logs go: start-up keeps the lines until it does.
    GxHoldLogLines();
    GxSetFileCacheCapacity(188743680);
    GxSetFileCacheMaxFileSize(1048576);
    // A game may come without this pack; one that is there but unusable is said.
    GxMountPackFileReported(u"system.gxp", true);

    GxCore* core = GxCore::GetInstance();
    int exitCode = 1;
    if (core->Initialize()) {
        core->Run();
        core->Finalize();
        exitCode = core->GetExitCode();
    }

    GxEndFileSystem();
    return exitCode;
}
