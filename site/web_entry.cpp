// The process entry of the browser build. WinMain's status leaves through exit(), which
// runs the program's exit-time handlers and tells the page (Module.onExit): main itself
// returned to the browser the first time the program waited, so what it returns later
// reaches no one.
//
// Every run is a walk: recorded for the page's "save" link, or, when the page was given a
// walk, that walk replayed (checked whole first; a walk that cannot be read runs nothing).

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/portable/drivers/walk/walk_driver.h"
#include "platform/portable/drivers/web/page_bridge.h"
#include "site/live_map.h"
#include "platform/services.h"

namespace {

class PageSink final : public walk::Sink {
public:
    void Line(const std::string& line) override { raycast_page_walk_line(line.data(), static_cast<int>(line.size())); }
    // Until the walk ends (it is full), the page writes the end line itself, with the
    // frames presented by the time it saves.
    void End(long frames) override { Line(walk::FormatEnd(frames)); }
};

void Report(const std::string& text, bool complete)
{
    raycast_page_walk_report(text.data(), static_cast<int>(text.size()), complete ? 1 : 0);
}

std::string WalkToReplay()
{
    const int length = raycast_page_walk_to_replay(nullptr, 0);
    // One byte past the largest walk is enough for the reader to refuse it.
    const std::size_t kept =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), walk::largestFile + 1);
    std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
    if (length > 0) raycast_page_walk_to_replay(text.data(), length);
    text.resize(kept);
    return text;
}

}  // namespace

int main()
{
    live_map::Start();

    static PageSink sink;
    const bool digests = raycast_page_walk_wants_digests() != 0;
    walk::OnPresent([digests](long frame, const std::uint32_t* pixels, int pitchBytes, int width, int height) {
        raycast_page_walk_presented(static_cast<int>(frame));
        if (digests) {
            const std::string line = walk::FrameDigestLine(frame, pixels, pitchBytes, width, height);
            raycast_page_walk_digest(line.data(), static_cast<int>(line.size()));
        }
    });

    const std::string text = WalkToReplay();
    const bool replaying = !text.empty();
    if (replaying) {
        walk::ParseResult read = walk::ParseWalk(text);
        if (!read.error.empty()) {
            Report("The walk was refused: " + read.error, false);
            std::exit(2);
        }
        walk::OnReplayFailure([](const std::string& why) { Report("The walk stopped: " + why, false); });
        walk::Replay(std::move(read.walk), walk::AtEnd::Call,
                     [](portable::DriverHost&) { Report("The walk is replayed; the keys are yours again.", true); });
    } else {
        walk::Record(sink);
    }

    char commandLine[] = "";
    const int status = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
    if (replaying) {
        const walk::Progress progress = walk::ReplayProgress();
        if (progress.interrupted) {
            Report("The replay stopped at frame " + std::to_string(progress.presents) + " of " +
                       std::to_string(progress.endFrame) + ": a window was closed.",
                   false);
        } else if (!progress.finished) {
            const bool complete = progress.eventsPlayed == progress.events && progress.presents == progress.endFrame;
            Report(complete ? "The walk is replayed."
                            : "The program ended at frame " + std::to_string(progress.presents) +
                                  ", and the walk at frame " + std::to_string(progress.endFrame) + ".",
                   complete);
        }
    }
    std::exit(status);
}
