// The process entry of a desktop program on the portable layer, whichever driver is linked:
// reads the demo's command line (entry_options.h), sets up a walk to record or replay,
// opens the driver's display and calls WinMain as Windows does, with a command line WinMain
// ignores.

#include <cstdio>
#include <new>
#include <string>

#include "platform/portable/drivers/display_driver.h"
#include "platform/portable/drivers/entry_options.h"
#include "platform/portable/drivers/walk/recording_file.h"
#include "platform/portable/drivers/walk/walk_driver.h"
#include "platform/services.h"

namespace portable {

namespace {

int Refuse(const std::string& why)
{
    std::fprintf(stderr, "raycast: %s\n", why.c_str());
    return entryBadUsage;
}

int Print(const std::string& text)
{
    const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    if (!written) {
        return Refuse("cannot write to standard output");
    }
    return 0;
}

int NativeEntry(int argc, char** argv)
{
    // A process that cannot even hold its command line does not start, with one line
    // instead of an exception.
    EntryParse parsed;
    try {
        parsed = ParseEntryOptions(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "raycast: not enough memory for the command line\n");
        return 1;
    }
    if (!parsed.error.empty()) {
        return Refuse(parsed.error);
    }
    const EntryOptions& options = parsed.options;
    if (options.help) {
        return Print(EntryUsage());
    }
    if (options.version) {
        return Print(EntryVersion());
    }

    // Both ends of a walk are settled before anything runs: a walk that cannot be read is
    // never half played, and a recording that could not be kept is never begun.
    static walk::RecordingFile recording;
    if (!options.replayPath.empty()) {
        walk::ParseResult read = walk::ReadWalkFile(options.replayPath);
        if (!read.error.empty()) {
            return Refuse(read.error);
        }
        walk::Replay(std::move(read.walk), walk::AtEnd::Call, [](DriverHost&) {
            std::fputs("raycast: the walk is replayed; the keys are yours again\n", stderr);
        });
    } else if (!options.recordPath.empty()) {
        if (std::string error = recording.Open(options.recordPath); !error.empty()) {
            return Refuse(error);
        }
        walk::Record(recording);
    }

    // Without a display the program could only wait for input that never comes: say so in
    // one line and stop before any of it runs.
    if (!GetDisplayDriver().OpenDisplay()) {
        // Nothing ran: the file named keeps what it held.
        recording.Discard();
        return 1;
    }
    char commandLine[] = "";
    const int status = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);

    if (!options.recordPath.empty()) {
        walk::FinishRecording();
        if (!recording.Problem().empty()) {
            return Refuse(recording.Problem());
        }
    }
    if (!options.replayPath.empty()) {
        const walk::Progress progress = walk::ReplayProgress();
        if (progress.interrupted) {
            std::fprintf(stderr, "raycast: the replay stopped at frame %ld of %ld: a window was closed\n",
                         progress.presents, progress.endFrame);
        } else if (!progress.finished && !progress.Whole()) {
            return Refuse("the demo ended at frame " + std::to_string(progress.presents) + ", and the walk at frame " +
                          std::to_string(progress.endFrame) + " (" + std::to_string(progress.eventsPlayed) + " of " +
                          std::to_string(progress.events) + " events played)");
        }
    }
    return status;
}

}  // namespace

}  // namespace portable

int main(int argc, char** argv)
{
    return portable::NativeEntry(argc, argv);
}
