#include "platform/portable/drivers/walk/walk_driver.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace walk {

namespace {

// A replay that cannot go on as it was recorded stops the process, with one line saying
// where: the program is in the middle of a loop that has no way out but input.
constexpr int replayFailedStatus = 2;

class Front final : public portable::DisplayDriver, public portable::DriverHost {
public:
    enum class Mode { PassOn, Recording, Replaying };

    explicit Front(portable::DisplayDriver& driver) : inner(driver) {}

    Mode mode = Mode::PassOn;
    bool attached = false;

    // Recording
    Sink* sink = nullptr;
    long recorded = 0;
    long recordedWindowChanges = 0;
    bool full = false;

    // Replaying
    Walk walk;
    std::size_t next = 0;
    AtEnd atEnd = AtEnd::HandOver;
    std::function<void(portable::DriverHost&)> callback;
    bool finished = false;
    bool interrupted = false;
    bool draining = false;  // the driver's own reports are dropped
    POINT cursor{};

    long presents = 0;
    long windowChanges = 0;
    std::function<void(long, const std::uint32_t*, int, int, int)> observer;
    std::function<void(const std::string&)> failureReporter;

    // ---- DisplayDriver: the layer's calls

    void Attach(portable::DriverHost& layer) override
    {
        host = &layer;
        attached = true;
        inner.Attach(*this);
    }
    bool OpenDisplay() override { return inner.OpenDisplay(); }

    bool CreateNativeWindow(HWND window, const char* title, int x, int y, int width, int height) override
    {
        ++windowChanges;
        return inner.CreateNativeWindow(window, title, x, y, width, height);
    }
    void DestroyNativeWindow(HWND window) override
    {
        ++windowChanges;
        inner.DestroyNativeWindow(window);
    }
    void ShowNativeWindow(HWND window, bool visible) override
    {
        ++windowChanges;
        inner.ShowNativeWindow(window, visible);
    }
    void WindowChanged(HWND window) override { inner.WindowChanged(window); }
    std::optional<RECT> ScreenArea(HWND window) override { return inner.ScreenArea(window); }

    void Present(HWND window, const std::uint32_t* pixels, int pitchBytes, int width, int height) override
    {
        if (mode == Mode::Replaying && next < walk.events.size() && walk.events[next].frame <= presents) {
            Stop("the program presents frame " + std::to_string(presents + 1) + " before the walk's event of frame " +
                 std::to_string(walk.events[next].frame) + Aim(walk.events[next]) + " could be played");
        }
        ++presents;
        inner.Present(window, pixels, pitchBytes, width, height);
        if (observer) {
            observer(presents, pixels, pitchBytes, width, height);
        }
        if (mode == Mode::Recording && !full && presents >= mostFrames) {
            Full();
        }
    }

    bool PollEvent() override
    {
        if (mode != Mode::Replaying) {
            return inner.PollEvent();
        }
        Drain();
        if (mode != Mode::Replaying) {
            return true;  // the user closed a window: that close was the event
        }
        if (Due()) {
            Deliver(walk.events[next++]);
            return true;
        }
        if (next == walk.events.size() && presents >= walk.endFrame) {
            Finish();
            return mode == Mode::Replaying ? false : true;
        }
        return false;
    }

    bool WaitEvent(const char* waitingIn) override
    {
        if (mode != Mode::Replaying) {
            return inner.WaitEvent(waitingIn);
        }
        if (Due()) {
            return true;
        }
        if (next == walk.events.size() && presents >= walk.endFrame) {
            return true;  // PollEvent finishes it
        }
        if (next == walk.events.size()) {
            Stop(std::string("the program waits for input in ") + waitingIn + " at frame " + std::to_string(presents) +
                 ", and the walk has no more events but ends at frame " + std::to_string(walk.endFrame));
        }
        const Event& event = walk.events[next];
        if (event.frame > presents) {
            Stop(std::string("the program waits for input in ") + waitingIn + " at frame " + std::to_string(presents) +
                 ", and the walk's next event comes at frame " + std::to_string(event.frame));
        }
        if (event.windowChanges > windowChanges) {
            Stop(std::string("the program waits for input in ") + waitingIn + " after " +
                 std::to_string(windowChanges) + " window changes, and the walk's next event comes after " +
                 std::to_string(event.windowChanges));
        }
        Stop(std::string("the program waits for input in ") + waitingIn +
             ", and the walk's next event is for the window \"" + event.window + "\", which is not open");
    }
    // A replay's next event is never late: only the driver's own waits back off.
    void BackOff(int milliseconds) override
    {
        if (mode == Mode::Replaying && Due()) {
            return;
        }
        inner.BackOff(milliseconds);
    }

    int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT style) override
    {
        return inner.ShowMessageBox(owner, text, caption, style);
    }
    void DebugOutput(const char* text) override { inner.DebugOutput(text); }
    POINT CursorPosition() override { return mode == Mode::Replaying ? cursor : inner.CursorPosition(); }

    // Observing is the driver's own business (a test driver's): the front neither records nor
    // replays it.
    portable::LayerObserver* Observer() override { return inner.Observer(); }

    // ---- DriverHost: the driver's reports

    void KeyEvent(bool down, UINT virtualKey, UINT scanCode, bool extended, bool repeat) override
    {
        if (draining) {
            return;
        }
        Event event = Make(Event::Kind::Key, nullptr);
        event.down = down;
        event.virtualKey = virtualKey;
        event.scanCode = scanCode;
        event.extended = extended;
        event.repeat = repeat && down;
        // Keys the format cannot name were never ones the program reads.
        if (virtualKey >= 1 && virtualKey <= 0xfe && scanCode <= 0x7f) {
            Write(event);
        }
        host->KeyEvent(down, virtualKey, scanCode, extended, repeat);
    }
    void MouseMove(HWND window, int x, int y, int dx, int dy) override
    {
        if (draining) {
            return;
        }
        Event event = Make(Event::Kind::MouseMove, window);
        event.x = x;
        event.y = y;
        event.dx = dx;
        event.dy = dy;
        Write(event);
        host->MouseMove(window, x, y, dx, dy);
    }
    void MouseMotion(int dx, int dy) override
    {
        if (draining) {
            return;
        }
        Event event = Make(Event::Kind::MouseMotion, nullptr);
        event.dx = dx;
        event.dy = dy;
        Write(event);
        host->MouseMotion(dx, dy);
    }
    void MouseButton(HWND window, int button, bool down, int x, int y) override
    {
        if (draining) {
            return;
        }
        Event event = Make(Event::Kind::MouseButton, window);
        event.button = button;
        event.down = down;
        event.x = x;
        event.y = y;
        if (button >= 0 && button <= 3) {
            Write(event);
        }
        host->MouseButton(window, button, down, x, y);
    }
    void MouseWheel(int delta) override
    {
        if (draining) {
            return;
        }
        Event event = Make(Event::Kind::Wheel, nullptr);
        event.delta = delta;
        if (mode == Mode::Recording) {
            // The layer gives the wheel's message the cursor's position: the replay must too.
            const POINT at = inner.CursorPosition();
            event.x = at.x;
            event.y = at.y;
        }
        if (delta != 0) {
            Write(event);
        }
        host->MouseWheel(delta);
    }
    void CloseRequest(HWND window) override
    {
        if (draining) {
            // A window closed during a replay ends the replay; the close is the user's.
            draining = false;
            interrupted = true;
            mode = Mode::PassOn;
        }
        Event event = Make(Event::Kind::Close, window);
        Write(event);
        host->CloseRequest(window);
    }
    void FocusChange(HWND window, bool gained) override
    {
        if (draining) {
            return;
        }
        // The layer ignores which window lost the focus.
        Event event = Make(Event::Kind::Focus, gained ? window : nullptr);
        event.down = gained;
        Write(event);
        host->FocusChange(window, gained);
    }
    void MovedOrMinimised(HWND window) override
    {
        // Not part of a walk (its format has no such event): a replay's windows stay where
        // they are, so a run in which a move closed an open list replays without that close.
        if (draining) {
            return;
        }
        host->MovedOrMinimised(window);
    }
    void MessageFromOutside(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Only test drivers script these, and what they post is no user's: not part of a walk.
        if (draining) {
            return;
        }
        host->MessageFromOutside(window, message, wParam, lParam);
    }

    std::string_view WindowTitle(HWND window) const override { return host->WindowTitle(window); }
    std::string_view WindowClass(HWND window) const override { return host->WindowClass(window); }
    HWND FindTopLevelWindow(std::string_view title) const override { return host->FindTopLevelWindow(title); }
    int ControlCount(HWND topLevel) const override { return host->ControlCount(topLevel); }
    bool GetControl(HWND topLevel, int index, portable::ControlView& view) const override
    {
        return host->GetControl(topLevel, index, view);
    }

    // ---- Recording

    Event Make(Event::Kind kind, HWND window) const
    {
        Event event;
        event.kind = kind;
        event.frame = presents;
        event.windowChanges = windowChanges;
        // The layer treats a window that is not the visible one of its title as it treats
        // none, so the walk names it as none: a replay finds the same.
        if (window != nullptr && mode == Mode::Recording) {
            const std::string_view title = host->WindowTitle(window);
            if (!title.empty() && title.size() <= longestTitle && host->FindTopLevelWindow(title) == window) {
                event.window = std::string(title);
            }
        }
        return event;
    }

    void Write(const Event& event)
    {
        if (mode != Mode::Recording || full) {
            return;
        }
        if (recorded >= mostEvents) {
            Full();
            return;
        }
        if (event.windowChanges != recordedWindowChanges) {
            sink->Line(FormatWindowChanges(event.windowChanges));
            recordedWindowChanges = event.windowChanges;
        }
        sink->Line(FormatEvent(event));
        ++recorded;
    }

    // The walk stops where a reader would refuse it; up to here it replays as it was.
    void Full()
    {
        full = true;
        std::fprintf(stderr, "walk: the recording is full (%ld events, %ld frames); it ends here\n", recorded,
                     presents);
        sink->End(presents);
    }

    // ---- Replaying

    bool Due() const
    {
        if (next >= walk.events.size()) {
            return false;
        }
        const Event& event = walk.events[next];
        if (event.frame > presents || event.windowChanges > windowChanges) {
            return false;
        }
        // An event aimed at a window waits for it: its creation may come later in the frame.
        return event.window.empty() || host->FindTopLevelWindow(event.window) != nullptr;
    }

    static std::string Aim(const Event& event)
    {
        return event.window.empty() ? std::string() : " (at the window \"" + event.window + "\")";
    }

    // The driver still runs, so that its windows stay responsive; only a close gets through.
    void Drain()
    {
        draining = true;
        while (draining && inner.PollEvent()) {
        }
        draining = false;
    }

    void Deliver(const Event& event)
    {
        const HWND window = event.window.empty() ? nullptr : host->FindTopLevelWindow(event.window);
        switch (event.kind) {
        case Event::Kind::Key:
            host->KeyEvent(event.down, event.virtualKey, event.scanCode, event.extended, event.repeat);
            break;
        case Event::Kind::MouseMove: host->MouseMove(window, event.x, event.y, event.dx, event.dy); break;
        case Event::Kind::MouseMotion: host->MouseMotion(event.dx, event.dy); break;
        case Event::Kind::MouseButton: host->MouseButton(window, event.button, event.down, event.x, event.y); break;
        case Event::Kind::Wheel:
            cursor = POINT{event.x, event.y};
            host->MouseWheel(event.delta);
            break;
        case Event::Kind::Close: host->CloseRequest(window); break;
        case Event::Kind::Focus: host->FocusChange(window, event.down); break;
        }
    }

    void Finish()
    {
        finished = true;
        if (atEnd == AtEnd::HandOver) {
            mode = Mode::PassOn;
            return;
        }
        mode = Mode::PassOn;
        if (callback) {
            callback(*host);
        }
    }

    [[noreturn]] void Stop(const std::string& why)
    {
        const std::string line = "the replay cannot go on as recorded: " + why;
        std::fprintf(stderr, "walk: %s\n", line.c_str());
        if (failureReporter) {
            failureReporter(line);
        }
        std::fflush(nullptr);
        std::_Exit(replayFailedStatus);
    }

    portable::DisplayDriver& inner;
    portable::DriverHost* host = nullptr;
};

Front* front = nullptr;

Front& TheFront()
{
    // The linked driver makes its front the first time it is asked for.
    if (front == nullptr) {
        portable::GetDisplayDriver();
    }
    if (front == nullptr) {
        std::fprintf(stderr, "walk: no display driver has a walk front\n");
        std::abort();
    }
    return *front;
}

void RequireUnattached(const char* what)
{
    if (TheFront().attached) {
        std::fprintf(stderr, "walk: %s after the layer took its driver: the walk would miss the start\n", what);
        std::abort();
    }
}

}  // namespace

portable::DisplayDriver& WalkFront(portable::DisplayDriver& driver)
{
    if (front == nullptr) {
        front = new Front(driver);
    }
    return *front;
}

void Record(Sink& sink)
{
    RequireUnattached("Record");
    Front& walkFront = TheFront();
    walkFront.mode = Front::Mode::Recording;
    walkFront.sink = &sink;
    sink.Line(FormatHeader());
}

void FinishRecording()
{
    Front& walkFront = TheFront();
    if (walkFront.sink == nullptr || walkFront.full) {
        return;
    }
    walkFront.full = true;
    walkFront.sink->End(walkFront.presents);
}

void Replay(Walk walk, AtEnd atEnd, std::function<void(portable::DriverHost& host)> callback)
{
    RequireUnattached("Replay");
    Front& walkFront = TheFront();
    walkFront.mode = Front::Mode::Replaying;
    walkFront.walk = std::move(walk);
    walkFront.next = 0;
    walkFront.atEnd = atEnd;
    walkFront.callback = std::move(callback);
}

Progress ReplayProgress()
{
    const Front& walkFront = TheFront();
    Progress progress;
    progress.eventsPlayed = static_cast<long>(walkFront.next);
    progress.events = static_cast<long>(walkFront.walk.events.size());
    progress.presents = walkFront.presents;
    progress.endFrame = walkFront.walk.endFrame;
    progress.finished = walkFront.finished;
    progress.interrupted = walkFront.interrupted;
    return progress;
}

void OnPresent(std::function<void(long, const std::uint32_t*, int, int, int)> observer)
{
    TheFront().observer = std::move(observer);
}

void OnReplayFailure(std::function<void(const std::string&)> reporter)
{
    TheFront().failureReporter = std::move(reporter);
}

long Presents()
{
    return TheFront().presents;
}

}  // namespace walk
