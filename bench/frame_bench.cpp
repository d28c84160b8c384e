// BM_Frame: one whole pass of the demo's frame loop (input polls, clear, cast, draw,
// present) under the headless driver, the way the program runs it.
//
// The program's singletons live for the whole process and start only once, so every run
// of this benchmark starts the program in a child process: the child picks the settings a
// user would click, and after every presented frame writes one byte into a pipe. One
// iteration is one frame of the child. The parent polls the pipe instead of blocking on
// it, so that its CPU time, which Google Benchmark sizes the runs by, follows the child's
// frames.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/portable/drivers/headless/headless.h"
#include "tools/program_script.h"

namespace {

using namespace program_script;

// Frames the child draws before the first one is counted.
constexpr int warmUpFrames = 20;

int frameReports = -1;

void ReportFrame(long)
{
    const char frame = 1;
    if (write(frameReports, &frame, 1) != 1) {
        // The parent has stopped counting.
        headless::Play(headless::Close(renderTitle));
    }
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

// The next frame the child reports; false once the child has ended.
bool NextFrame(int reports)
{
    for (;;) {
        char frame;
        const ssize_t got = read(reports, &frame, 1);
        if (got == 1) {
            return true;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            return false;
        }
    }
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
    fcntl(reports, F_SETFL, fcntl(reports, F_GETFL) | O_NONBLOCK);

    bool running = true;
    for (int frame = 0; frame < warmUpFrames && running; ++frame) {
        running = NextFrame(reports);
    }
    if (!running) {
        state.SkipWithError("the program ended before its first frames");
    } else {
        for (auto _ : state) {
            if (!NextFrame(reports)) {
                state.SkipWithError("the program ended");
                break;
            }
        }
    }
    close(reports);
    int status = 0;
    waitpid(child, &status, 0);
    state.SetLabel("noise");
}
BENCHMARK(BM_Frame)->Arg(640);

}  // namespace
