// raycast-soak: the whole program under the headless driver for a long seeded run of user
// input (arrow presses and auto-repeats, other keys, the mouse, the application losing
// and regaining the focus), then the close box. It checks that the program ends normally,
// that the viewer never stands in a wall, that no error box appeared, and that memory
// stays steady from frame 1000 to the last frame.
//
//   raycast-soak [--frames N] [--seed S] [--size 320x240|640x480]
//                [--colouring noise|red|green|blue] [--no-memory-check] [--faults]
//   raycast-soak --fault-schedules RUNS [--frames N] [--seed S]
//
// --faults also makes one of the calls of the frame loop fail now and then (lock, unlock,
// clear, present, the input reads); the driver keeps a record of every fault and debug
// line, so such a run is not a measure of memory and goes with --no-memory-check.
//
// --fault-schedules makes RUNS short runs (N frames each, 40 by default), every one in a
// process of its own with a seeded random schedule of failing calls all through the
// program: set-up and frame loop, failures the calls report and allocations that fail
// inside them. Every run must end with WinMain returning, after an error box or without
// one; an abort, a crash or a program left waiting fails it. A failing run prints the seed
// that replays it: --fault-schedules 1 --seed SEED.
//
// The input is scripted a little at a time from the present observer, so the queued
// script stays short and its own memory cannot hide or fake growth.

#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "host/host_and_world.h"
#include "platform/portable/drivers/headless/headless.h"
#include "tests/core/poses.h"
#include "tools/program_script.h"

#if defined(__SANITIZE_ADDRESS__)
#define SOAK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_UNDER_ASAN 1
#endif
#endif
#ifdef SOAK_UNDER_ASAN
// From the sanitizer's allocator interface (GCC ships no header for it): bytes in live
// blocks, the quarantine not included.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Growth allowed from frame 1000 to the last frame. The heap may move by a few nodes of
// the script's and the message queue's deques, which hold whatever burst of input is
// waiting; resident memory also by pages the allocator touches for them.
constexpr long long heapSlackBytes = 64 * 1024;
constexpr long long residentSlackBytes = 1024 * 1024;
constexpr long firstSampleFrame = 1000;

struct Options {
    long frames = 100000;
    std::uint64_t seed = 1;
    program_script::ResolutionItem resolution = program_script::resolution640x480;
    program_script::ColouringItem colouring = program_script::colouringNoise;
    bool memoryCheck = true;
    bool faults = false;
    long schedules = 0;  // --fault-schedules: runs of random fault schedules, 0 for a soak
    bool framesGiven = false;
};

struct MemorySample {
    long frame = 0;
    long long heapBytes = 0;      // in use by the program
    long long residentBytes = 0;  // resident set
};

struct Run {
    Options options;
    seeded::Stream random{1};
    bool closing = false;
    MemorySample first;
    MemorySample last;
    MemorySample peak;  // largest heap seen after the first sample
    long inputBursts = 0;
    long arrowEvents = 0;
    long otherKeyEvents = 0;
    long mouseEvents = 0;
    long focusLosses = 0;
    long viewerInWall = 0;
    long faultsInjected = 0;
};

Run run;

// Read without allocating: the observer runs inside the frame loop.
long long ResidentBytes()
{
    const int fd = ::open("/proc/self/statm", O_RDONLY);
    if (fd < 0) {
        return 0;
    }
    char text[128] = {};
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0) {
        return 0;
    }
    long long totalPages = 0;
    long long residentPages = 0;
    if (std::sscanf(text, "%lld %lld", &totalPages, &residentPages) != 2) {
        return 0;
    }
    return residentPages * ::sysconf(_SC_PAGESIZE);
}

long long HeapBytes()
{
#ifdef SOAK_UNDER_ASAN
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
#endif
}

MemorySample Sample(long frame) { return MemorySample{frame, HeapBytes(), ResidentBytes()}; }

UINT Arrow()
{
    // Forward more often than back, so that the viewer travels and meets walls.
    static const UINT arrows[] = {VK_UP, VK_UP, VK_UP, VK_DOWN, VK_LEFT, VK_LEFT, VK_RIGHT, VK_RIGHT};
    return arrows[run.random.Below(std::size(arrows))];
}

UINT OtherKey()
{
    static const UINT keys[] = {VK_ESCAPE, VK_SPACE, VK_RETURN, VK_TAB,   VK_BACK,   'A',     'W',    'S',     'D',
                                'Q',       'Z',      '1',       '0',      VK_F1,     VK_F1 + 3, VK_F12, VK_SHIFT, VK_CONTROL,
                                VK_MENU,   VK_HOME,  VK_END,    VK_PRIOR, VK_NEXT,   VK_INSERT, VK_DELETE, VK_LWIN, VK_CAPITAL,
                                0xE8 /* a key the keyboard table does not know */};
    return keys[run.random.Below(std::size(keys))];
}

void PlayKeyPress(UINT key)
{
    headless::Play(headless::KeyPress(key));
}

// A held arrow: the press, auto-repeats a frame or two apart (sometimes none between
// them), the release.
void PlayAutoRepeat()
{
    const UINT key = Arrow();
    const int repeats = 1 + run.random.Below(30);
    headless::Play(headless::KeyDown(key));
    for (int k = 0; k < repeats; ++k) {
        headless::Play(headless::AfterFrames(run.random.Below(3)));
        headless::Play(headless::KeyRepeat(key));
    }
    headless::Play(headless::KeyUp(key));
    run.arrowEvents += repeats + 2;
}

void PlayMouse()
{
    const int width = run.options.resolution == program_script::resolution320x240 ? 320 : 640;
    const int height = width * 3 / 4;
    switch (run.random.Below(4)) {
    case 0:
        headless::Play(headless::MouseMotion(run.random.Below(201) - 100, run.random.Below(201) - 100));
        break;
    case 1: headless::Play(headless::Wheel(run.random.OneIn(2) ? 120 : -120)); break;
    case 2:
        headless::Play(
            headless::MouseMove(program_script::renderTitle, run.random.Below(width), run.random.Below(height)));
        break;
    default:
        headless::Play(headless::Click(program_script::renderTitle, run.random.Below(width), run.random.Below(height),
                                       run.random.Below(3)));
        break;
    }
    ++run.mouseEvents;
}

// The application loses the focus, some input goes elsewhere meanwhile, and the focus
// comes back. The activation is queued with the loss: an inactive frame loop sleeps in
// WaitMessage and presents nothing, so nothing could be added later.
void PlayFocusLoss()
{
    headless::Play(headless::Deactivate());
    const int meanwhile = run.random.Below(4);
    for (int k = 0; k < meanwhile; ++k) {
        if (run.random.OneIn(2)) {
            PlayKeyPress(run.random.OneIn(2) ? Arrow() : OtherKey());
        } else {
            headless::Play(headless::MouseMotion(run.random.Below(21) - 10, run.random.Below(21) - 10));
        }
    }
    headless::Play(run.random.OneIn(2) ? headless::Activate(program_script::renderTitle) : headless::Activate());
    ++run.focusLosses;
}

void PlayInput()
{
    const int choice = run.random.Below(100);
    if (choice < 40) {
        PlayKeyPress(Arrow());
        run.arrowEvents += 2;
    } else if (choice < 55) {
        PlayAutoRepeat();
    } else if (choice < 70) {
        if (run.random.OneIn(3)) {
            // A modifier held around an arrow.
            const UINT modifier = run.random.OneIn(2) ? VK_SHIFT : VK_CONTROL;
            headless::Play(headless::KeyDown(modifier));
            PlayKeyPress(Arrow());
            headless::Play(headless::KeyUp(modifier));
            run.arrowEvents += 2;
            run.otherKeyEvents += 2;
        } else {
            PlayKeyPress(OtherKey());
            run.otherKeyEvents += 2;
        }
    } else if (choice < 85) {
        PlayMouse();
    } else if (choice < 97) {
        PlayFocusLoss();
    } else {
        // Activation while already active.
        headless::Play(headless::Activate(program_script::renderTitle));
    }
    ++run.inputBursts;
}

// One of the calls the frame loop makes every frame fails, once or a few times running,
// as the platform fails it. Not UnlockRect: a surface whose unlock failed stays locked for
// good, so no frame is ever presented again and the run could not go on.
void InjectFault()
{
    static const char* const calls[] = {"LockRect",         "Clear",
                                        "Present",          "GetDeviceState.keyboard",
                                        "GetDeviceState.mouse", "Acquire.keyboard",
                                        "Acquire.mouse",    "Poll.keyboard",
                                        "Poll.mouse",       "GetCursorPos"};
    headless::FailCall(calls[run.random.Below(std::size(calls))], 1 + run.random.Below(3), 1 + run.random.Below(3));
    ++run.faultsInjected;
}

// ---- Random fault schedules

// Every call the driver can make fail, under the names it counts them by, except
// DestroyWindow: a settings window that cannot be destroyed stays, as the system's would,
// and waits for a user who would press "Go!" again, which a schedule's script does not.
const char* const scheduledCalls[] = {
    "GetModuleHandleA",
    "LoadIconA",
    "LoadCursorA",
    "GetStockObject",
    "RegisterClassExA",
    "RegisterClassExA.RayInit",
    "RegisterClassExA.Zorble_Ray",
    "CreateWindowExA",
    "CreateWindowExA.RayInit",
    "CreateWindowExA.ComboBox",
    "CreateWindowExA.Button",
    "CreateWindowExA.Zorble_Ray",
    "GetMessageA",
    "WaitMessage",
    "MessageBoxA",
    "GetCursorPos",
    "Direct3DCreate9",
    "CreateDevice",
    "GetBackBuffer",
    "Clear",
    "Present",
    "LockRect",
    "UnlockRect",
    "D3DXCreateFontA",
    "DirectInput8Create",
    "CreateDevice.keyboard",
    "CreateDevice.mouse",
    "SetDataFormat.keyboard",
    "SetDataFormat.mouse",
    "SetCooperativeLevel.keyboard",
    "SetCooperativeLevel.mouse",
    "Acquire.keyboard",
    "Acquire.mouse",
    "Unacquire.keyboard",
    "Unacquire.mouse",
    "Poll.keyboard",
    "Poll.mouse",
    "GetDeviceState.keyboard",
    "GetDeviceState.mouse",
};

// One call fails soon: as a reported failure, once or a few times running, or by an
// allocation that fails inside it.
void ScheduleFault()
{
    const char* call = scheduledCalls[run.random.Below(std::size(scheduledCalls))];
    const long nth = 1 + run.random.Below(3);
    if (run.random.OneIn(2)) {
        headless::ThrowBadAlloc(call, nth);
    } else {
        headless::FailCall(call, nth, 1 + run.random.Below(3));
    }
    ++run.faultsInjected;
}

// The run is driven from the present observer: should the program stop presenting, the
// watchdog ends the run instead of letting it spin for ever.
constexpr unsigned watchdogSeconds = 120;
long lastFrame = 0;

void Watchdog(int)
{
    char text[160];
    const int length = std::snprintf(text, sizeof text,
                                     "raycast-soak: FAILED: no frame presented for %u s after frame %ld\n",
                                     watchdogSeconds, lastFrame);
    if (length > 0) {
        static_cast<void>(::write(STDOUT_FILENO, text, static_cast<std::size_t>(length)));
    }
    ::_exit(4);
}

void OnFrame(long frame)
{
    lastFrame = frame;
    ::alarm(watchdogSeconds);
    if (run.closing) {
        return;
    }
    if (raycaster.IsBlocked(raycaster.posX, raycaster.posY) != 0) {
        ++run.viewerInWall;
    }
    if (frame == firstSampleFrame) {
        run.first = Sample(frame);
        run.peak = run.first;
    } else if (frame > firstSampleFrame && frame % 1000 == 0) {
        const MemorySample now = Sample(frame);
        if (now.heapBytes > run.peak.heapBytes) {
            run.peak = now;
        }
    }
    if (frame >= run.options.frames) {
        run.last = Sample(frame);
        run.closing = true;
        headless::Play(headless::Close(program_script::renderTitle));
        return;
    }
    // Input in about one frame out of four, nothing in between.
    if (run.random.OneIn(4)) {
        PlayInput();
    }
    if (run.options.schedules > 0 && run.random.OneIn(10)) {
        ScheduleFault();
    } else if (run.options.faults && run.random.OneIn(20)) {
        InjectFault();
    }
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--frames" && hasValue) {
            options.frames = std::strtol(argv[++i], nullptr, 10);
            options.framesGiven = true;
        } else if (option == "--seed" && hasValue) {
            options.seed = std::strtoull(argv[++i], nullptr, 0);
        } else if (option == "--size" && hasValue) {
            const std::string size = argv[++i];
            if (size == "320x240") {
                options.resolution = program_script::resolution320x240;
            } else if (size == "640x480") {
                options.resolution = program_script::resolution640x480;
            } else {
                std::fprintf(stderr, "raycast-soak: --size is 320x240 or 640x480\n");
                return false;
            }
        } else if (option == "--colouring" && hasValue) {
            const std::optional<program_script::ColouringItem> colouring = program_script::ColouringNamed(argv[++i]);
            if (!colouring) {
                std::fprintf(stderr, "raycast-soak: --colouring is noise, red, green or blue\n");
                return false;
            }
            options.colouring = *colouring;
        } else if (option == "--no-memory-check") {
            options.memoryCheck = false;
        } else if (option == "--faults") {
            options.faults = true;
        } else if (option == "--fault-schedules" && hasValue) {
            options.schedules = std::strtol(argv[++i], nullptr, 10);
            if (options.schedules < 1) {
                std::fprintf(stderr, "raycast-soak: --fault-schedules must be at least 1\n");
                return false;
            }
        } else {
            std::fprintf(stderr,
                         "usage: raycast-soak [--frames N] [--seed S] [--size 320x240|640x480]\n"
                         "                    [--colouring noise|red|green|blue] [--no-memory-check] [--faults]\n"
                         "       raycast-soak --fault-schedules RUNS [--frames N] [--seed S]\n");
            return false;
        }
    }
    if (options.frames < 1) {
        std::fprintf(stderr, "raycast-soak: --frames must be at least 1\n");
        return false;
    }
    return true;
}

double KiB(long long bytes) { return static_cast<double>(bytes) / 1024.0; }

// One schedule, in the child process: random choices in the settings window, faults made
// before the program starts and now and then while it runs. Exits 0 when WinMain returned 0.
[[noreturn]] void RunSchedule(std::uint64_t seed)
{
    run.random = seeded::Stream(seed);
    run.options.resolution =
        run.random.OneIn(2) ? program_script::resolution320x240 : program_script::resolution640x480;
    run.options.colouring = static_cast<program_script::ColouringItem>(run.random.Below(4));
    const int setUpFaults = 1 + run.random.Below(3);
    for (int k = 0; k < setUpFaults; ++k) {
        ScheduleFault();
    }
    program_script::PlaySettings(run.options.resolution, run.options.colouring);
    headless::OnPresent(OnFrame);
    // However the schedule went, a run that neither presents nor ends is a program left
    // waiting or spinning.
    std::signal(SIGALRM, Watchdog);
    ::alarm(30);
    const int status = program_script::RunWinMain();
    std::fflush(nullptr);
    std::_Exit(status == 0 ? 0 : 1);
}

int RunFaultSchedules()
{
    std::printf("raycast-soak: %ld runs of random fault schedules, %ld frames each, seed %" PRIu64 "\n",
                run.options.schedules, run.options.frames, run.options.seed);
    std::fflush(stdout);
    long withBox = 0;
    long failed = 0;
    for (long index = 0; index < run.options.schedules; ++index) {
        const std::uint64_t seed =
            run.options.schedules == 1
                ? run.options.seed
                : seeded::Stream::ForItem(run.options.seed, static_cast<std::uint64_t>(index)).Next();
        int fds[2];
        if (::pipe(fds) != 0) {
            std::perror("raycast-soak: pipe");
            return 1;
        }
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child < 0) {
            std::perror("raycast-soak: fork");
            return 1;
        }
        if (child == 0) {
            ::close(fds[0]);
            headless::LogTo(fds[1]);
            RunSchedule(seed);
        }
        ::close(fds[1]);
        // The child's log: its boxes, and the last lines for a run that fails.
        std::string log;
        char buffer[4096];
        for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
            log.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const bool boxed = log.find("box ") != std::string::npos;
        withBox += clean && boxed ? 1 : 0;
        if (!clean) {
            ++failed;
            if (WIFSIGNALED(status)) {
                std::printf("FAIL: run %ld (--fault-schedules 1 --seed %" PRIu64 ") ended by signal %d\n", index, seed,
                            WTERMSIG(status));
            } else {
                std::printf("FAIL: run %ld (--fault-schedules 1 --seed %" PRIu64 ") exited with status %d\n", index,
                            seed, WEXITSTATUS(status));
            }
            const std::size_t tail = log.size() > 600 ? log.size() - 600 : 0;
            std::printf("  its last records:\n%s\n", log.substr(tail).c_str());
        }
    }
    std::printf("runs: %ld ended with a box, %ld without one, %ld failed\n", withBox,
                run.options.schedules - withBox - failed, failed);
    std::printf("%s\n", failed == 0 ? "raycast-soak: passed" : "raycast-soak: FAILED");
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!ParseOptions(argc, argv, run.options)) {
        return 2;
    }
    if (run.options.schedules > 0) {
        if (!run.options.framesGiven) {
            run.options.frames = 40;
        }
        return RunFaultSchedules();
    }
    run.random = seeded::Stream(run.options.seed);
    std::printf("raycast-soak: %ld frames, seed %" PRIu64 ", %s, %s colouring\n", run.options.frames, run.options.seed,
                run.options.resolution == program_script::resolution320x240 ? "320x240" : "640x480",
                program_script::ColouringName(run.options.colouring));
    std::fflush(stdout);

    program_script::PlaySettings(run.options.resolution, run.options.colouring);
    headless::OnPresent(OnFrame);
    std::signal(SIGALRM, Watchdog);
    ::alarm(watchdogSeconds);
    const int status = program_script::RunWinMain();
    ::alarm(0);
    headless::OnPresent(nullptr);

    bool fine = true;
    const long frames = headless::PresentCount();
    std::printf("frames presented: %ld; input bursts: %ld (arrow events %ld, other keys %ld, mouse %ld, focus losses %ld)\n",
                frames, run.inputBursts, run.arrowEvents, run.otherKeyEvents, run.mouseEvents, run.focusLosses);
    if (run.options.faults) {
        std::printf("faults injected: %ld\n", run.faultsInjected);
    }
    std::printf("viewer at the end: (%.6f, %.6f), heading %.6f\n", raycaster.posX, raycaster.posY, raycaster.heading);
    if (status != 0) {
        std::printf("FAIL: WinMain returned %d\n", status);
        fine = false;
    }
    if (frames < run.options.frames) {
        std::printf("FAIL: the run ended after %ld frames\n", frames);
        fine = false;
    }
    if (run.viewerInWall != 0) {
        std::printf("FAIL: the viewer stood in a solid cell in %ld frames\n", run.viewerInWall);
        fine = false;
    }
    for (const headless::MessageBoxRecord& box : headless::MessageBoxes()) {
        std::printf("FAIL: a box \"%s\": \"%s\"\n", box.caption.c_str(), box.text.c_str());
        fine = false;
    }
    if (!headless::DebugLines().empty()) {
        const std::string& line = headless::DebugLines().front();
        std::printf("debug lines: %zu, the first \"%.*s\"\n", headless::DebugLines().size(),
                    static_cast<int>(line.size() - (!line.empty() && line.back() == '\n' ? 1 : 0)), line.c_str());
    }

    if (!run.options.memoryCheck) {
        std::printf("memory: not checked\n");
    } else if (run.options.frames < 2 * firstSampleFrame) {
        std::printf("memory: not checked (needs at least %ld frames)\n", 2 * firstSampleFrame);
    } else {
        const long long heapGrowth = run.last.heapBytes - run.first.heapBytes;
        std::printf("heap in use: %.1f KiB at frame %ld, %.1f KiB at frame %ld (growth %+.1f KiB, allowed %.0f; peak "
                    "%.1f KiB at frame %ld)\n",
                    KiB(run.first.heapBytes), run.first.frame, KiB(run.last.heapBytes), run.last.frame, KiB(heapGrowth),
                    KiB(heapSlackBytes), KiB(run.peak.heapBytes), run.peak.frame);
        if (heapGrowth > heapSlackBytes) {
            std::printf("FAIL: the heap grew by %.1f KiB\n", KiB(heapGrowth));
            fine = false;
        }
#ifdef SOAK_UNDER_ASAN
        // The sanitizer's quarantine keeps freed blocks resident for a while, so only the
        // allocator's own count of live bytes is meaningful here.
        std::printf("resident: %.1f KiB at frame %ld, %.1f KiB at frame %ld (not checked under AddressSanitizer)\n",
                    KiB(run.first.residentBytes), run.first.frame, KiB(run.last.residentBytes), run.last.frame);
#else
        const long long residentGrowth = run.last.residentBytes - run.first.residentBytes;
        std::printf("resident: %.1f KiB at frame %ld, %.1f KiB at frame %ld (growth %+.1f KiB, allowed %.0f)\n",
                    KiB(run.first.residentBytes), run.first.frame, KiB(run.last.residentBytes), run.last.frame,
                    KiB(residentGrowth), KiB(residentSlackBytes));
        if (residentGrowth > residentSlackBytes) {
            std::printf("FAIL: resident memory grew by %.1f KiB\n", KiB(residentGrowth));
            fine = false;
        }
#endif
    }
    std::printf("%s\n", fine ? "raycast-soak: passed" : "raycast-soak: FAILED");
    return fine ? 0 : 1;
}
