#include "tools/walk_replay.h"

#include <utility>

#include "host/host_and_world.h"
#include "platform/portable/drivers/headless/headless.h"
#include "platform/portable/drivers/walk/walk_driver.h"
#include "tools/program_script.h"

namespace {

WalkReplay* current = nullptr;

}  // namespace

std::string ReplayWalkHeadless(walk::Walk walk, WalkReplay& replay)
{
    using namespace program_script;
    current = &replay;
    // Only the last frame is read, and only when it is asked for.
    headless::RecordFrames(replay.wantFrame);
    if (replay.wantDigests) {
        walk::OnPresent([](long frame, const std::uint32_t* pixels, int pitchBytes, int width, int height) {
            current->digests.push_back(walk::FrameDigestLine(frame, pixels, pitchBytes, width, height));
        });
    }
    // When the walk is over the program is ended as a user ends it, by its windows' close
    // boxes; that changes no frame.
    walk::Replay(std::move(walk), walk::AtEnd::Call, [](portable::DriverHost& host) {
        for (const char* title : {renderTitle, settingsTitle}) {
            if (HWND window = host.FindTopLevelWindow(title)) host.CloseRequest(window);
        }
    });
    RunWinMain();
    walk::OnPresent(nullptr);

    const walk::Progress progress = walk::ReplayProgress();
    if (progress.eventsPlayed < progress.events || progress.presents != progress.endFrame) {
        return "the program ended at frame " + std::to_string(progress.presents) + ", and the walk at frame " +
               std::to_string(progress.endFrame) + " (" + std::to_string(progress.eventsPlayed) + " of " +
               std::to_string(progress.events) + " events played)";
    }
    if (!headless::MessageBoxes().empty()) {
        const headless::MessageBoxRecord& box = headless::MessageBoxes().front();
        return "the program showed an error box \"" + box.caption + "\": " + box.text;
    }
    if (!replay.wantFrame) {
        return {};
    }
    const headless::Frame* presented = headless::LastFrame(renderTitle);
    if (presented == nullptr) {
        return "the walk presented no frame to write";
    }
    replay.width = presented->width;
    replay.height = presented->height;
    replay.frame.cells = raycaster.frame;
    replay.frame.pixels = presented->pixels;
    replay.frame.pitchWords = presented->width;
    if (replay.wantMap) {
        // As for --program: the plain cast of the last view records its rays, and must
        // give the same cells.
        auto world = std::make_unique<Raycaster>(raycaster);
        replay.frame.map = std::make_unique<MapView>();
        CastAndRecord(*world, *replay.frame.map);
        if (world->frame != raycaster.frame) {
            return "the recorded cast of the walk's last view differs from its frame";
        }
    }
    return {};
}
