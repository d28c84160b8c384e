// The headless display driver: a scripted user, recorded output, faults on demand.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <time.h>
#include <unistd.h>

#include "platform/portable/drivers/headless/headless.h"
#include "platform/portable/drivers/walk/walk_driver.h"
#include "platform/portable/include/keys.h"

namespace headless {

namespace {

// Plays a queued script of input into the layer's host and records what the program does in
// return, with no real display behind it. Tests queue events and read records through the free
// functions at the end, which share one Driver object with the layer. PollEvent takes an event
// once Ready finds its frame gate open and its window present, and Deliver turns it into host
// calls. Present, ShowMessageBox and the observer methods fill the records, and Count decides
// which platform calls fail or throw. The layer must call Attach before events are delivered,
// since delivery and title lookups go through host.
struct NativeWindow {
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;
    bool alive = true;
    bool visible = false;
    Frame last;
    bool presented = false;
};

// An inclusive range of call numbers, counted from 1: {5, 6} fails the fifth and sixth calls of
// its name.
struct Fault {
    long from;
    long to;
};

struct Driver final : portable::DisplayDriver, portable::LayerObserver {
    portable::DriverHost* host = nullptr;

    std::deque<Event> script;
    long eventsTaken = 0;
    // True while an AfterFrames event at the head of the script is being counted; gateStart has
    // meaning only then.
    bool gateStarted = false;
    long gateStart = 0;

    std::map<HWND, NativeWindow> windows;
    // Handles in the order they were made, which the map cannot tell. A handle used again appears
    // twice, and both entries lead to its newest record.
    std::vector<HWND> creationOrder;
    // Counts the presents of every window together, so frame numbers are shared between windows
    // and not kept per title.
    long presents = 0;
    // Holds absolute present numbers, compared with presents after it has been raised.
    std::set<long> framesToKeep;
    std::vector<Frame> kept;
    bool recordingFrames = true;
    void (*presentObserver)(long) = nullptr;
    void (*scriptEndObserver)() = nullptr;

    POINT cursor{};
    std::optional<RECT> screen;
    std::vector<MessageBoxRecord> boxes;
    std::vector<std::string> debugLines;
    bool recordingMessages = false;
    std::vector<MessageRecord> messages;
    std::vector<ObjectRecord> objects;
    bool recordingCalls = false;
    std::vector<CallRecord> calls;
    int logFd = -1;

    // Keys are plain call names and "name.detail" pairs. std::less<> lets a string_view be looked
    // up without building a string first.
    std::map<std::string, long, std::less<>> callCounts;
    // A multimap, so several failing ranges can stand on the same name at once.
    std::multimap<std::string, Fault, std::less<>> faults;
    std::multimap<std::string, long, std::less<>> throws;  // call number that throws

    // ---- DisplayDriver

    void Attach(portable::DriverHost& attached) override { host = &attached; }

    bool CreateNativeWindow(HWND window, const char* title, int x, int y, int width, int height) override
    {
        NativeWindow& native = windows[window];
        // The layer may use a handle again: starting from a fresh record keeps the old window's
        // last frame and flags from showing up under the new one.
        native = NativeWindow{};
        native.title = title;
        native.x = x;
        native.y = y;
        native.width = width;
        native.height = height;
        creationOrder.push_back(window);
        return true;
    }

    void DestroyNativeWindow(HWND window) override
    {
        // The record is only marked and stays in the map, so LastFrame can still return the
        // picture of a window that is already gone.
        if (auto it = windows.find(window); it != windows.end()) {
            it->second.alive = false;
        }
    }

    void ShowNativeWindow(HWND window, bool visible) override
    {
        if (auto it = windows.find(window); it != windows.end()) {
            it->second.visible = visible;
        }
    }

    void WindowChanged(HWND) override {}

    void Present(HWND window, const std::uint32_t* pixels, int pitchBytes, int width, int height) override
    {
        // Raised before anything else, so the first frame is number 1 and KeepFrame(1) means that
        // one.
        ++presents;
        auto it = windows.find(window);
        // Without a reader of the last frames, only the frames asked for are copied.
        const bool keep = framesToKeep.count(presents) != 0;
        if (it != windows.end()) {
            // With recording off this turns false even if the frame is copied below for KeepFrame;
            // LastFrame then returns null rather than a frame that may be out of date.
            it->second.presented = recordingFrames;
        }
        if (it != windows.end() && (recordingFrames || keep)) {
            Frame& frame = it->second.last;
            frame.title = it->second.title;
            frame.number = presents;
            frame.width = width;
            frame.height = height;
            frame.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
            const auto* bytes = reinterpret_cast<const unsigned char*>(pixels);
            for (int y = 0; y < height; ++y) {
                // Source rows lie pitchBytes apart, while the copy is packed. With width 3 and a
                // pitch of 16, row 1 is read from byte 16, written from pixel 3, and 12 bytes are
                // copied. Taking the offset as ptrdiff_t keeps a negative pitch correct too.
                std::memcpy(&frame.pixels[static_cast<std::size_t>(y) * width], bytes + static_cast<std::ptrdiff_t>(y) * pitchBytes,
                            static_cast<std::size_t>(width) * 4);
            }
            if (keep) {
                kept.push_back(frame);
            }
        }
        if (logFd >= 0) {
            Log("present %ld \"%s\" %dx%d\n", presents, it != windows.end() ? it->second.title.c_str() : "", width,
                height);
        }
        // Comes last, so an observer that asks for LastFrame, KeptFrames or PresentCount already
        // sees this frame.
        if (presentObserver != nullptr) {
            presentObserver(presents);
        }
    }

    bool PollEvent() override
    {
        // Ready must come first: it also removes opened gates, so the front of the script is then
        // an event that Deliver can act on.
        if (!Ready()) {
            return false;
        }
        Event event = std::move(script.front());
        script.pop_front();
        try {
            Deliver(event);
        } catch (...) {
            // The layer could not take the event (it ran out of memory): it comes again at
            // the next look, as input the system could not queue yet would.
            script.push_front(std::move(event));
            throw;
        }
        // Reached only when Deliver did not throw, so an event that is put back is not counted
        // twice.
        ++eventsTaken;
        gateStarted = false;
        return true;
    }

    bool WaitEvent(const char* waitingIn) override
    {
        if (Ready()) {
            return true;
        }
        // Runs whenever nothing is ready, which includes a script still held by a gate or a
        // missing window. It may queue more events, so readiness is checked once more before the
        // run is ended.
        if (scriptEndObserver != nullptr) {
            scriptEndObserver();
            if (Ready()) {
                return true;
            }
        }
        std::string why;
        if (script.empty()) {
            why = "the script is used up";
        } else if (script.front().kind == Event::Kind::AfterFrames) {
            // Ready has just started or checked this gate, so gateStart is valid. A gate of 2
            // started at present 10 reports 1 more frame when presents is 11.
            why = "the script waits for " + std::to_string(gateStart + script.front().count - presents) +
                  " more presented frame(s)";
        } else {
            why = "the script waits for a visible window titled \"" + script.front().window + "\"";
        }
        std::fprintf(stderr, "headless: %s after %ld event(s) while the program waits for input in %s; ending the run\n",
                     why.c_str(), eventsTaken, waitingIn);
        // _Exit runs no atexit handlers or destructors and need not flush stdio, so open output
        // streams are flushed by hand first.
        std::fflush(nullptr);
        std::_Exit(scriptExhaustedStatus);
    }

    // For real: a program whose waits keep failing is seen to sleep, not to spin. A script
    // that has an event ready cuts it short, as input arriving would.
    void BackOff(int milliseconds) override
    {
        if (Ready()) {
            return;
        }
        // The nanosecond field must stay below one second, hence the split: 1500 ms becomes 1 s
        // and 500000000 ns. The result is not looked at, so a signal can end the pause early.
        const timespec pause{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
        ::nanosleep(&pause, nullptr);
    }

    int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT style) override
    {
        MessageBoxRecord box;
        box.owner = owner;
        // The title is copied now, so the record still names its owner after that window has been
        // renamed or destroyed.
        box.ownerTitle = std::string(host->WindowTitle(owner));
        box.text = text;
        box.caption = caption;
        box.style = style;
        if (logFd >= 0) {
            Log("box owner=\"%s\" caption=\"%s\" style=0x%x text=\"%s\"\n", box.ownerTitle.c_str(),
                Escaped(box.caption).c_str(), style, Escaped(box.text).c_str());
        }
        // The record is moved away here, so the log line above has to be written first.
        boxes.push_back(std::move(box));
        // The answer is IDOK whatever buttons style asks for; a program under test cannot be given
        // another choice here.
        return IDOK;
    }

    void DebugOutput(const char* text) override
    {
        debugLines.emplace_back(text);
        if (logFd >= 0) {
            Log("debug \"%s\"\n", Escaped(text).c_str());
        }
    }

    POINT CursorPosition() override { return cursor; }

    // Gives the screen set by SetScreen in the window's own coordinates. For a screen of {0, 0,
    // 1920, 1080} and a window at 100,50 the result is {-100, -50, 1820, 1030}. Without a screen,
    // or for an unknown window, there is no answer.
    std::optional<RECT> ScreenArea(HWND window) override
    {
        const auto found = windows.find(window);
        if (!screen || found == windows.end()) {
            return std::nullopt;
        }
        const NativeWindow& native = found->second;
        return RECT{screen->left - native.x, screen->top - native.y, screen->right - native.x,
                    screen->bottom - native.y};
    }

    // ---- LayerObserver: the records and the failing calls the tests ask for

    portable::LayerObserver* Observer() override { return this; }

    bool ShouldFail(std::string_view name, std::string_view detail) override
    {
        // Count only ever sets this to true, so a throw found under the plain name survives the
        // second count below.
        bool toss = false;
        bool fail = Count(name, toss);
        if (!detail.empty()) {
            char qualified[160];
            // The views need not end in a null character, so their lengths are passed along. A
            // joined name longer than 159 characters is cut, and is then counted under the cut
            // name.
            std::snprintf(qualified, sizeof qualified, "%.*s.%.*s", static_cast<int>(name.size()), name.data(),
                          static_cast<int>(detail.size()), detail.data());
            // Count stands before the || on purpose: the other way round, a failing plain name
            // would skip it and the "name.detail" number would fall behind. A "CreateWindowExA"
            // call with detail "ComboBox" thus advances both counters.
            fail = Count(qualified, toss) || fail;
        }
        // Thrown only after both counters have moved, and it wins over an ordinary failure planned
        // for the same call.
        if (toss) {
            throw std::bad_alloc();
        }
        return fail;
    }

    bool RecordsCalls() override { return recordingCalls; }

    void CallMade(std::string_view call, std::string_view arguments) override
    {
        // Calls reach the log only while they are being recorded, unlike messages, which are
        // logged whenever a log descriptor is set.
        if (!recordingCalls) {
            return;
        }
        if (logFd >= 0) {
            Log("call %.*s(%.*s)\n", static_cast<int>(call.size()), call.data(), static_cast<int>(arguments.size()),
                arguments.data());
        }
        calls.push_back(CallRecord{std::string(call), std::string(arguments)});
    }

    void MessageDelivered(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Passes when either the list or the log wants the message, so the titles are looked up
        // only if someone reads them.
        if (!recordingMessages && logFd < 0) {
            return;
        }
        MessageRecord record;
        record.window = window;
        record.title = std::string(host->WindowTitle(window));
        record.windowClass = std::string(host->WindowClass(window));
        record.message = message;
        record.wParam = wParam;
        record.lParam = lParam;
        if (logFd >= 0) {
            Log("message \"%s\" %s 0x%04x %llu %lld\n", record.title.c_str(), record.windowClass.c_str(), message,
                static_cast<unsigned long long>(wParam), static_cast<long long>(lParam));
        }
        if (recordingMessages) {
            messages.push_back(std::move(record));
        }
    }

    void ObjectLifetime(const char* object, portable::ObjectEvent event, ULONG references) override
    {
        objects.push_back(ObjectRecord{object, event, references});
        // Indexed by the value of portable::ObjectEvent, so the order must match that enum's
        // declaration.
        static const char* const names[] = {"Created", "AddRef", "Release", "Destroyed"};
        if (logFd >= 0) {
            Log("object %s %s %u\n", object, names[static_cast<int>(event)], references);
        }
    }

    // ---- Script

    // Whether the next event can be taken now.
    bool Ready()
    {
        if (script.empty()) {
            return false;
        }
        // This reference dies with the pop_front below; nothing may read next after that.
        const Event& next = script.front();
        if (next.kind == Event::Kind::AfterFrames) {
            // The count starts when the gate is first looked at, not when it was queued.
            // AfterFrames(2) first seen at present 10 opens at present 12; a count of zero or less
            // opens at once.
            if (!gateStarted) {
                gateStarted = true;
                gateStart = presents;
            }
            if (presents - gateStart < next.count) {
                return false;
            }
            // The gate opens; it is not an event of its own.
            script.pop_front();
            gateStarted = false;
            // Looks at what follows the gate, which may be another gate that starts counting only
            // now: AfterFrames(2) then AfterFrames(3) need five further frames together.
            return Ready();
        }
        // An event without a title needs no window. A titled one blocks everything behind it until
        // the host finds its window, so the order of the script is kept.
        if (!next.window.empty() && host->FindTopLevelWindow(next.window) == nullptr) {
            return false;
        }
        return true;
    }

    // Turns window coordinates into a screen position and reports the distance moved. With the
    // window at 100,50 and the cursor at 110,80, an event at 20,30 goes to 120,80 and gives dx 10,
    // dy 0. A handle not seen before gets a default record at 0,0, so its coordinates count as
    // screen coordinates.
    void MoveCursor(HWND window, int x, int y, int& dx, int& dy)
    {
        const NativeWindow& native = windows[window];
        const POINT to{native.x + x, native.y + y};
        dx = to.x - cursor.x;
        dy = to.y - cursor.y;
        cursor = to;
    }

    void Deliver(const Event& event)
    {
        const HWND window = event.window.empty() ? nullptr : host->FindTopLevelWindow(event.window);
        switch (event.kind) {
        case Event::Kind::KeyDown:
        case Event::Kind::KeyUp:
        case Event::Kind::KeyRepeat: {
            const portable::KeyScan scan = portable::ScanCodeForVirtualKey(event.key);
            // A repeat is sent as a key that is down, with the last argument telling it apart from
            // a first press.
            host->KeyEvent(event.kind != Event::Kind::KeyUp, event.key, scan.scanCode, scan.extended,
                           event.kind == Event::Kind::KeyRepeat);
            break;
        }
        case Event::Kind::MouseMove: {
            int dx = 0, dy = 0;
            MoveCursor(window, event.x, event.y, dx, dy);
            host->MouseMove(window, event.x, event.y, dx, dy);
            break;
        }
        case Event::Kind::MouseDown:
        case Event::Kind::MouseUp: {
            int dx = 0, dy = 0;
            // The cursor jumps to the place of the click, but the distance is dropped: no
            // MouseMove is reported to the host for it.
            MoveCursor(window, event.x, event.y, dx, dy);
            host->MouseButton(window, event.button, event.kind == Event::Kind::MouseDown, event.x, event.y);
            break;
        }
        // Here x and y are a relative movement; the stored cursor position is left alone.
        case Event::Kind::MouseMotion: host->MouseMotion(event.x, event.y); break;
        case Event::Kind::Wheel: host->MouseWheel(static_cast<int>(event.count)); break;
        case Event::Kind::Activate: host->FocusChange(window, true); break;
        case Event::Kind::Deactivate: host->FocusChange(nullptr, false); break;
        case Event::Kind::Close: host->CloseRequest(window); break;
        case Event::Kind::Moved:
            if (const auto found = windows.find(window); found != windows.end()) {
                // The stored position changes before the host hears of it, so a ScreenArea call
                // made while it reacts already uses the new place.
                found->second.x = event.x;
                found->second.y = event.y;
                host->MovedOrMinimised(window);
            }
            break;
        case Event::Kind::Post: {
            HWND target = window;
            // A control number of zero or more picks a child of the window; a negative one
            // addresses the window itself. If the control is not found the message is dropped, and
            // the event still counts as taken.
            if (event.control >= 0) {
                portable::ControlView control;
                target = host->GetControl(window, event.control, control) ? control.window : nullptr;
            }
            if (target != nullptr) {
                host->MessageFromOutside(target, event.message, event.wParam, event.lParam);
            }
            break;
        }
        // Ready removes gates before it reports an event, so this case is here only to complete
        // the switch.
        case Event::Kind::AfterFrames: break;
        }
    }

    // ---- Faults

    // Counts one call of that name; whether it fails, and (in toss) whether it throws.
    bool Count(std::string_view name, bool& toss)
    {
        auto it = callCounts.find(name);
        if (it == callCounts.end()) {
            it = callCounts.emplace(std::string(name), 0).first;
        }
        // Raised before the comparisons, so the first call has number 1 and every call counts,
        // failing or not.
        const long call = ++it->second;
        auto [firstThrow, lastThrow] = throws.equal_range(name);
        // All planned throws are checked before any fault can return early, so a call that is both
        // planned to throw and to fail still sets toss.
        for (auto t = firstThrow; t != lastThrow; ++t) {
            if (call == t->second) {
                toss = true;
            }
        }
        auto [first, last] = faults.equal_range(name);
        for (auto f = first; f != last; ++f) {
            if (call >= f->second.from && call <= f->second.to) {
                return true;
            }
        }
        return false;
    }

    // ---- Log

    static std::string Escaped(std::string_view text)
    {
        // A newline becomes a backslash and an n, and quotes and backslashes get a backslash in
        // front, so a quoted text with line breaks stays on one log line and its end can be found.
        std::string out;
        for (char c : text) {
            if (c == '\n') {
                out += "\\n";
            } else if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else {
                out += c;
            }
        }
        return out;
    }

    template <typename... Values>
    void Log(const char* format, Values... values)
    {
        char line[1024];
        // snprintf returns the length the full text would have had, which may exceed the buffer;
        // the clamp below keeps the write within the 1023 characters really stored.
        int length = std::snprintf(line, sizeof line, format, values...);
        if (length < 0) {
            return;
        }
        if (length >= static_cast<int>(sizeof line)) {
            length = sizeof line - 1;
        }
        // write may take only part of the line, so the rest is sent again from where it stopped.
        // An error ends the line quietly: logging never makes the program under test fail.
        for (int written = 0; written < length;) {
            const ssize_t wrote = ::write(logFd, line + written, static_cast<std::size_t>(length - written));
            if (wrote <= 0) {
                return;
            }
            written += static_cast<int>(wrote);
        }
    }
};

Driver& TheDriver()
{
    // Made on first use and never destroyed, so code that runs during static destruction can still
    // reach it.
    static Driver& driver = *new Driver;
    return driver;
}

Event Make(Event::Kind kind)
{
    Event event;
    event.kind = kind;
    return event;
}

Event KeyEvent(Event::Kind kind, UINT virtualKey)
{
    Event event = Make(kind);
    event.key = virtualKey;
    return event;
}

// A wheel delta or a number of frames.
Event CountEvent(Event::Kind kind, long count)
{
    Event event = Make(kind);
    event.count = count;
    return event;
}

// An event aimed at a window by its title.
Event WindowEvent(Event::Kind kind, std::string_view title)
{
    Event event = Make(kind);
    event.window = title;
    return event;
}

Event MouseEvent(Event::Kind kind, std::string_view title, int x, int y, int button)
{
    Event event = WindowEvent(kind, title);
    event.x = x;
    event.y = y;
    event.button = button;
    return event;
}

}  // namespace

Event KeyDown(UINT virtualKey) { return KeyEvent(Event::Kind::KeyDown, virtualKey); }

Event KeyUp(UINT virtualKey) { return KeyEvent(Event::Kind::KeyUp, virtualKey); }

Event KeyRepeat(UINT virtualKey) { return KeyEvent(Event::Kind::KeyRepeat, virtualKey); }

Event MouseMove(std::string_view title, int x, int y) { return MouseEvent(Event::Kind::MouseMove, title, x, y, 0); }

Event MouseDown(std::string_view title, int x, int y, int button)
{
    return MouseEvent(Event::Kind::MouseDown, title, x, y, button);
}

Event MouseUp(std::string_view title, int x, int y, int button)
{
    return MouseEvent(Event::Kind::MouseUp, title, x, y, button);
}

Event MouseMotion(int dx, int dy)
{
    Event event = Make(Event::Kind::MouseMotion);
    event.x = dx;
    event.y = dy;
    return event;
}

Event Wheel(int delta) { return CountEvent(Event::Kind::Wheel, delta); }

Event Activate(std::string_view title) { return WindowEvent(Event::Kind::Activate, title); }

Event Deactivate() { return Make(Event::Kind::Deactivate); }

Event Close(std::string_view title) { return WindowEvent(Event::Kind::Close, title); }

Event Moved(std::string_view title, int x, int y)
{
    Event event = WindowEvent(Event::Kind::Moved, title);
    event.x = x;
    event.y = y;
    return event;
}

Event Post(std::string_view title, UINT message, WPARAM wParam, LPARAM lParam, int control)
{
    Event event = WindowEvent(Event::Kind::Post, title);
    event.message = message;
    event.wParam = wParam;
    event.lParam = lParam;
    event.control = control;
    return event;
}

Event AfterFrames(long frames) { return CountEvent(Event::Kind::AfterFrames, frames); }

std::vector<Event> KeyPress(UINT virtualKey) { return {KeyDown(virtualKey), KeyUp(virtualKey)}; }

std::vector<Event> Click(std::string_view title, int x, int y, int button)
{
    // The move comes first, so the program sees the pointer arrive at the spot before the button
    // goes down there.
    return {MouseMove(title, x, y), MouseDown(title, x, y, button), MouseUp(title, x, y, button)};
}

void Play(const Event& event) { TheDriver().script.push_back(event); }

void Play(const std::vector<Event>& events)
{
    for (const Event& event : events) {
        Play(event);
    }
}

// Gates that have not opened yet are included in this number.
std::size_t PendingEvents() { return TheDriver().script.size(); }

long PresentCount() { return TheDriver().presents; }

const Frame* LastFrame(std::string_view title)
{
    Driver& driver = TheDriver();
    // Searches from the newest window back, so a title used twice means the later window. The
    // title is the one given at creation.
    for (auto it = driver.creationOrder.rbegin(); it != driver.creationOrder.rend(); ++it) {
        const NativeWindow& native = driver.windows[*it];
        if (native.title == title) {
            // The first match decides: if it has no recorded frame the answer is null, even if an
            // older window of that title has one. The pointer leads to the live record, whose
            // contents a later copied Present overwrites.
            return native.presented ? &native.last : nullptr;
        }
    }
    return nullptr;
}

// Takes an absolute number, so one that is not above PresentCount() can no longer match. For the
// next frame, pass PresentCount() + 1.
void KeepFrame(long number) { TheDriver().framesToKeep.insert(number); }

void RecordFrames(bool on) { TheDriver().recordingFrames = on; }

// A reference to the live list, as with the other record getters: it grows as the program runs and
// is emptied by Reset.
const std::vector<Frame>& KeptFrames() { return TheDriver().kept; }

void OnPresent(void (*observer)(long frameNumber)) { TheDriver().presentObserver = observer; }

void OnScriptEnd(void (*observer)()) { TheDriver().scriptEndObserver = observer; }

const std::vector<MessageBoxRecord>& MessageBoxes() { return TheDriver().boxes; }

const std::vector<std::string>& DebugLines() { return TheDriver().debugLines; }

void RecordMessages(bool on) { TheDriver().recordingMessages = on; }

const std::vector<MessageRecord>& Messages() { return TheDriver().messages; }

void ClearMessages() { TheDriver().messages.clear(); }

const std::vector<ObjectRecord>& ObjectEvents() { return TheDriver().objects; }

void RecordCalls(bool on) { TheDriver().recordingCalls = on; }

const std::vector<CallRecord>& Calls() { return TheDriver().calls; }

void ClearCalls() { TheDriver().calls.clear(); }

void LogTo(int fd) { TheDriver().logFd = fd; }

// Here nth counts from now, 1 being the next call. After 3 calls, nth 2 and times 2 give the range
// 5 to 6. The name may be plain or of the form "name.detail".
void FailCall(std::string_view name, long nth, long times)
{
    Driver& driver = TheDriver();
    auto it = driver.callCounts.find(name);
    const long done = it == driver.callCounts.end() ? 0 : it->second;
    const long from = done + nth;
    // The value always is used as the upper end itself; adding from to it would shift or overflow
    // it.
    const long to = times == always ? always : from + times - 1;
    driver.faults.emplace(std::string(name), Fault{from, to});
}

long CallCount(std::string_view name)
{
    const Driver& driver = TheDriver();
    auto it = driver.callCounts.find(name);
    return it == driver.callCounts.end() ? 0 : it->second;
}

// Plans a throw for one single call, numbered from now as in FailCall; ShouldFail raises it.
void ThrowBadAlloc(std::string_view name, long nth)
{
    Driver& driver = TheDriver();
    auto it = driver.callCounts.find(name);
    const long done = it == driver.callCounts.end() ? 0 : it->second;
    driver.throws.emplace(std::string(name), done + nth);
}

void ClearFaults()
{
    // The call counters keep running, so CallCount still covers the whole run and later faults are
    // placed relative to it.
    TheDriver().faults.clear();
    TheDriver().throws.clear();
}

POINT Cursor() { return TheDriver().cursor; }

void SetScreen(RECT usable) { TheDriver().screen = usable; }

// Clears the script, records, faults and observers between tests, but leaves what belongs to the
// running process: the host, windows, cursor, log descriptor, call counters and present count.
// AfterFrames and FailCall count from the current values, so they work the same after a reset,
// while KeepFrame numbers must still follow on from PresentCount().
void Reset()
{
    Driver& driver = TheDriver();
    driver.script.clear();
    driver.gateStarted = false;
    driver.framesToKeep.clear();
    driver.kept.clear();
    driver.recordingFrames = true;
    driver.boxes.clear();
    driver.debugLines.clear();
    driver.recordingMessages = false;
    driver.messages.clear();
    driver.objects.clear();
    driver.recordingCalls = false;
    driver.calls.clear();
    driver.faults.clear();
    driver.throws.clear();
    driver.presentObserver = nullptr;
    driver.scriptEndObserver = nullptr;
    driver.screen.reset();
}

}  // namespace headless

namespace portable {

// The layer gets the driver through the walk front, while the functions above act on TheDriver
// directly; both reach the same object.
DisplayDriver& GetDisplayDriver() { return walk::WalkFront(headless::TheDriver()); }

}  // namespace portable
