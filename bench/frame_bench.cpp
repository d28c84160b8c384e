// BM_Frame: one whole pass of the demo's frame loop (input polls, clear, cast, draw,
// present) under the headless driver, the way the program runs it.
//
// The program's singletons live for the whole process and start only once, so every run
// of this benchmark starts the program in a child process: the child picks the settings a
// user would click and times its own frames, from one present to the next, by its wall
// clock and by its CPU clock. It sends the times through a pipe a batch at a time, and the
// parent, blocked on the pipe in between, reports the wall times as the iterations'
// (manual) times and the CPU times as the counter frame_cpu. The parent takes no core
// while the child draws, and wakes once per batch: pinned to one core or two, the two
// figures agree unless something else takes the child's core.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>

#include "platform/portable/drivers/headless/headless.h"
#include "tools/program_script.h"

namespace {

using namespace program_script;

// Frames the child draws before the first one is counted.
constexpr int warmUpFrames = 20;
// Frames timed per report.
constexpr int framesPerReport = 16;

struct FrameTime {
    double wallSeconds;
    double cpuSeconds;
};

int frameReports = -1;

double Seconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void ReportFrame(long)
{
    static bool started = false;
    static double lastWall = 0.0;
    static double lastCpu = 0.0;
    static FrameTime batch[framesPerReport];
    static int batched = 0;
    const double wall = Seconds(CLOCK_MONOTONIC);
    const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    if (started) {
        batch[batched++] = FrameTime{wall - lastWall, cpu - lastCpu};
    }
    started = true;
    if (batched == framesPerReport) {
        batched = 0;
        if (write(frameReports, batch, sizeof batch) != static_cast<ssize_t>(sizeof batch)) {
            // The parent has stopped counting.
            headless::Play(headless::Close(renderTitle));
        }
    }
    // The time spent reporting belongs to the frame that follows, as a little of the
    // loop's own work does.
    lastWall = Seconds(CLOCK_MONOTONIC);
    lastCpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
}

[[noreturn]] void RunProgram(int reports, int width)
{
    frameReports = reports;
    std::signal(SIGPIPE, SIG_IGN);
    PlaySettings(width == 640 ? resolution640x480 : resolution320x240, colouringNoise);
    headless::OnPresent(ReportFrame);
    // Nothing reads the presented frames: presenting copies none, as a real device's flip
    // copies nothing the program pays for.
    headless::RecordFrames(false);
    std::_Exit(RunWinMain());
}

// The child's next batch of frame times; false once the child has ended.
bool NextReport(int reports, FrameTime (&batch)[framesPerReport])
{
    char* into = reinterpret_cast<char*>(batch);
    std::size_t left = sizeof batch;
    while (left > 0) {
        const ssize_t got = read(reports, into, left);
        if (got > 0) {
            into += got;
            left -= static_cast<std::size_t>(got);
        } else if (got == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

void BM_Frame(benchmark::State& state)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    const pid_t child = fork();
    if (child < 0) {
        state.SkipWithError("no child process");
        return;
    }
    if (child == 0) {
        close(pipeEnds[0]);
        RunProgram(pipeEnds[1], static_cast<int>(state.range(0)));
    }
    close(pipeEnds[1]);
    const int reports = pipeEnds[0];

    FrameTime batch[framesPerReport];
    bool running = true;
    for (int frame = 0; frame < warmUpFrames && running; frame += framesPerReport) {
        running = NextReport(reports, batch);
    }
    double cpuSeconds = 0.0;
    if (!running) {
        state.SkipWithError("the program ended before its first frames");
    } else {
        int next = framesPerReport;
        for (auto _ : state) {
            if (next == framesPerReport) {
                if (!NextReport(reports, batch)) {
                    state.SkipWithError("the program ended");
                    break;
                }
                next = 0;
            }
            state.SetIterationTime(batch[next].wallSeconds);
            cpuSeconds += batch[next].cpuSeconds;
            ++next;
        }
    }
    close(reports);
    int status = 0;
    waitpid(child, &status, 0);
    state.counters["frame_cpu"] = benchmark::Counter(cpuSeconds, benchmark::Counter::kAvgIterations);
    state.SetLabel("noise");
}
BENCHMARK(BM_Frame)->Arg(640)->UseManualTime();

}  // namespace
