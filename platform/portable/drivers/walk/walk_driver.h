#pragma once
// Recording and replaying walks (walk_file.h), for every display driver alike: a driver
// hands the layer WalkFront(itself) instead of itself, and the front stands between the
// two. Left alone it only passes everything on. Recording, it writes down each event the
// driver reports, with the number of frames presented so far. Replaying, it takes no
// event from the driver (it still lets it run, so that its windows stay alive) and hands
// the layer the walk's events instead, each at the frame it arrived at: every event of
// frame n before the program may present frame n + 1.
//
// A walk starts before the program runs: Record or Replay must come before the layer's
// first call into its driver, and says so loudly if it comes later.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/portable/drivers/display_driver.h"
#include "platform/portable/drivers/walk/walk_file.h"

namespace walk {

// What the layer gets in place of the driver.
portable::DisplayDriver& WalkFront(portable::DisplayDriver& driver);

// ---- Recording

// Where the lines of a recorded walk go: the header first, then one event at a time.
class Sink {
public:
    virtual void Line(const std::string& line) = 0;
    // The run is over, or the walk is full: frames is the number presented until then.
    virtual void End(long frames) = 0;

protected:
    ~Sink() = default;
};

void Record(Sink& sink);
// Ends the recording with its 'end' line (once; later calls do nothing).
void FinishRecording();

// ---- Replaying

// What happens when every event is played and the walk's last frame presented.
enum class AtEnd {
    HandOver,  // the driver's own events reach the program again
    Call,      // the callback runs (inside PollEvent, where it may report events to host)
};

void Replay(Walk walk, AtEnd atEnd, std::function<void(portable::DriverHost& host)> callback = {});

// Called with the line that says why, when a replay cannot go on as recorded, just before
// the process ends with status 2 (the line also goes to stderr); null for none.
void OnReplayFailure(std::function<void(const std::string& why)> reporter);

struct Progress {
    long eventsPlayed = 0;
    long events = 0;
    long presents = 0;
    long endFrame = 0;
    bool finished = false;     // every event played and the last frame presented
    bool interrupted = false;  // a window was closed by the user during the replay

    // Every event played and the walk's last frame presented, though the program may not
    // have looked for input since (then it is not finished yet).
    bool Whole() const { return eventsPlayed == events && presents == endFrame; }
};
Progress ReplayProgress();

// ---- Frames

// Called after every Present with the frame's number (1 for the first) and its pixels;
// null for none.
void OnPresent(
    std::function<void(long frame, const std::uint32_t* pixels, int pitchBytes, int width, int height)> observer);

long Presents();

}  // namespace walk
