#include "shell/shutdown.h"

#include <string>
#include <vector>

#include "shell/configuration.h"
#include "shell/console_log.h"
#include "platform/game_error.h"
#include "files/safe_file.h"
#include "shell/zulan.h"

namespace zulan {


void Shutdown(Zulan& z) {
    // Files are closed by their owners as they go out of scope; none stays open across screens.
    z.platform.keyboard.RemoveKeyboard();
    if (z.machine.VideoMode() != TextMode) z.machine.SetVideoMode(TextMode);
    z.machine.SetTextColour(7, 0);

    if (z.shell.pendingError != 0) {
        LogLine(z.machine, "Abort! We have an error" + PrintedNumber(z.shell.pendingError));
        throw ProgramExit{ExitFailure};
    }
    // A configuration or a high-score table that could not be saved is a failed end, whatever
    // else went well; the save has said why on standard error, and a window says it once more.
    std::vector<std::string>& failed = z.services.savesFailed;
    if (z.shell.configurationLoaded && !SaveConfiguration(z)) failed.push_back(LastSaveFailure());
    if (!failed.empty()) {
        std::string message = "Zulan could not save what this run changed:";
        for (const std::string& line : failed) message += "\n" + line;
        failed.clear();
        z.machine.TellPlayer(message);
        throw ProgramExit{ExitFailure};
    }
    throw ProgramExit{z.shell.exitStatus};
}

void ErrorTrap(Zulan& z, int16_t code) {
    z.shell.pendingError = code != 0 ? code : ErrorCode::Internal;
    Shutdown(z);
}

void FailStartUp(Zulan& z) {
    z.shell.exitStatus = ExitFailure;
    Shutdown(z);
}

}  // namespace zulan
