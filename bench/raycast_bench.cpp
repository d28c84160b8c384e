// raycast-bench: the cost of one frame's work, next to a plain fill of the same surface.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/fast/fast_path.h"
#include "core/memory_surface.h"
#include "core/raycaster.h"

namespace {

// The portable layer's back buffer carries 64 bytes of padding after every row.
int BackBufferPitch(int width)
{
    return 4 * width + 64;
}

int HeightFor(int width)
{
    return width * 3 / 4;
}

void BM_Fill(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = HeightFor(width);
    MemorySurface surface(width, height, BackBufferPitch(width));
    std::uint32_t colour = 0xFF000000u;
    for (auto _ : state) {
        surface.Lock();
        for (int y = 0; y < height; ++y) {
            std::uint32_t* row = surface.pixels + static_cast<std::ptrdiff_t>(y) * (surface.pitch / 4);
            std::fill_n(row, width, colour);
        }
        surface.Unlock();
        benchmark::DoNotOptimize(surface.pixels);
        benchmark::ClobberMemory();
        ++colour;
    }
}
BENCHMARK(BM_Fill)->Arg(640)->Arg(320);

void BM_DrawLiteral(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = HeightFor(width);
    RandomGenerator random;
    Raycaster world(random);
    world.CastFrame();
    MemorySurface surface(width, height, BackBufferPitch(width));
    for (auto _ : state) {
        world.DrawToBackBufferPlain(surface, width, height, random);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawLiteral)->Arg(640);

void Draw(benchmark::State& state, bool noise)
{
    const int width = static_cast<int>(state.range(0));
    const int height = HeightFor(width);
    RandomGenerator random;
    Raycaster world(random);
    world.noiseColours = noise ? 1 : 0;
    world.solidColour = 0xFFFF0000u;
    world.CastFrame();
    MemorySurface surface(width, height, BackBufferPitch(width));
    for (auto _ : state) {
        world.DrawToBackBuffer(surface, width, height, random);
        benchmark::ClobberMemory();
    }
}

void BM_DrawNoise(benchmark::State& state)
{
    Draw(state, true);
}
BENCHMARK(BM_DrawNoise)->Arg(640)->Arg(320);

void BM_DrawSolid(benchmark::State& state)
{
    Draw(state, false);
}
BENCHMARK(BM_DrawSolid)->Arg(640)->Arg(320);

// What bounds the noise colouring: the start view's frame with every view cell a wall
// (the colours' arithmetic, 273,280 wall pixels against the start view's 97,745) and with
// none (the stores and the rest of the frame's work).
void NoiseBound(benchmark::State& state, std::int32_t viewCell)
{
    RandomGenerator random;
    Raycaster world(random);
    world.noiseColours = 1;
    world.CastFrame();
    std::fill_n(world.frame.begin(), panelFirstRow * frameColumns, viewCell);
    MemorySurface surface(640, 480, BackBufferPitch(640));
    for (auto _ : state) {
        world.DrawToBackBuffer(surface, 640, 480, random);
        benchmark::ClobberMemory();
    }
}

void BM_DrawNoiseAllWalls(benchmark::State& state)
{
    NoiseBound(state, cellWall);
}
BENCHMARK(BM_DrawNoiseAllWalls);

void BM_DrawNoiseNoWalls(benchmark::State& state)
{
    NoiseBound(state, cellEmpty);
}
BENCHMARK(BM_DrawNoiseNoWalls);

// The start view; looking down the free top row of the map, the longest corridor; and
// four units in front of a wall face, a slice taller than the view in most columns.
struct CastView {
    double posX;
    double posY;
    double heading;
};
constexpr CastView castViews[] = {{128.0, 128.0, 0.0}, {32.0, 32.0, 0.0}, {188.0, 150.0, 0.0}};

void BM_CastFrame(benchmark::State& state)
{
    RandomGenerator random;
    Raycaster world(random);
    std::size_t view = 0;
    for (auto _ : state) {
        world.posX = castViews[view].posX;
        world.posY = castViews[view].posY;
        world.heading = castViews[view].heading;
        world.CastFrame();
        benchmark::DoNotOptimize(world.frame.data());
        benchmark::ClobberMemory();
        view = view + 1 == std::size(castViews) ? 0 : view + 1;
    }
}
BENCHMARK(BM_CastFrame);

}  // namespace

// The console output, followed by the figures as a Markdown table of ratios to
// BM_Fill/640 (medians when the run has repetitions) with the goals they are held to.
class RatioTable : public benchmark::ConsoleReporter {
public:
    explicit RatioTable(bool colour) : ConsoleReporter(colour ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!run.error_occurred && (median || single)) {
                // BM_Frame's times are the program's own (manual time): named as the others.
                std::string name = run.run_name.str();
                const std::string manual = "/manual_time";
                if (name.size() > manual.size() && name.compare(name.size() - manual.size(), manual.size(), manual) == 0) {
                    name.resize(name.size() - manual.size());
                }
                const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
                seconds[name] = run.GetAdjustedRealTime() / unit;
                const auto cpu = run.counters.find("frame_cpu");
                if (cpu != run.counters.end()) {
                    programCpuSeconds[name] = cpu->second.value;
                }
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::ostream& out = GetOutputStream();
        const double fill = Seconds("BM_Fill/640");
        if (fill <= 0.0) {
            out << "\n(no BM_Fill/640 in this run: no ratio table)\n";
            return;
        }
        // The goals: for the path the processor chooses, and for the SSE2 path, the one
        // every x86 processor has.
        const bool best = ActiveFastPath() == BestFastPath();
        const bool sse2 = ActiveFastPath() == FastPath::sse2;
        struct Line {
            const char* name;
            const char* goal;
        };
        const Line lines[] = {
            {"BM_Fill/640", ""},
            {"BM_Fill/320", ""},
            {"BM_DrawLiteral/640", ""},
            {"BM_DrawNoise/640", best ? "<= 1.6" : sse2 ? "<= 4.0" : ""},
            {"BM_DrawNoise/320", ""},
            {"BM_DrawNoiseAllWalls", ""},
            {"BM_DrawNoiseNoWalls", ""},
            {"BM_DrawSolid/640", best ? "<= 1.1" : ""},
            {"BM_DrawSolid/320", ""},
            {"BM_CastFrame", best ? "<= 0.20" : sse2 ? "<= 0.30" : ""},
            {"BM_Frame/640", best ? "<= 3.5" : ""},
        };
        out << "\n| Benchmark | median time | ratio to BM_Fill/640 | goal |\n|---|---:|---:|---|\n";
        for (const Line& line : lines) {
            const double time = Seconds(line.name);
            if (time <= 0.0) {
                continue;
            }
            char row[200];
            std::snprintf(row, sizeof row, "| %s | %.1f us | %.2f | %s |\n", line.name, time * 1e6, time / fill,
                          line.goal);
            out << row;
        }
        const auto cpu = programCpuSeconds.find("BM_Frame/640");
        if (cpu != programCpuSeconds.end()) {
            char row[160];
            std::snprintf(row, sizeof row, "\nBM_Frame/640: the program's CPU time %.1f us a frame (ratio %.2f), its wall time %.1f us\n",
                          cpu->second * 1e6, cpu->second / fill, Seconds("BM_Frame/640") * 1e6);
            out << row;
        }
        const double literal = Seconds("BM_DrawLiteral/640");
        const double noise = Seconds("BM_DrawNoise/640");
        if (literal > 0.0 && noise > 0.0) {
            char row[120];
            std::snprintf(row, sizeof row, "\nBM_DrawLiteral/640 / BM_DrawNoise/640 = %.1f\n", literal / noise);
            out << row;
        }
    }

private:
    double Seconds(const std::string& name) const
    {
        const auto found = seconds.find(name);
        return found == seconds.end() ? 0.0 : found->second;
    }

    std::map<std::string, double> seconds;
    std::map<std::string, double> programCpuSeconds;
};

// --fast_path=NAME (portable, sse2, simd128, avx2 or avx512) pins the version of CastFrame and
// DrawToBackBuffer that the whole run measures; by default the processor's features
// choose the widest it has. --ratio_table ends
// the console output with the figures as ratios to BM_Fill/640.
int main(int argc, char** argv)
{
    int kept = 1;
    bool ratioTable = false;
    // Colours as Google Benchmark's own console output has them: on a terminal, unless
    // turned off.
    bool colour = isatty(STDOUT_FILENO) != 0;
    for (int n = 1; n < argc; ++n) {
        const std::string argument = argv[n];
        if (argument.rfind("--benchmark_color=", 0) == 0) {
            const std::string value = argument.substr(std::strlen("--benchmark_color="));
            colour = value == "true" || value == "yes" || value == "1" || (value == "auto" && colour);
        }
        if (argument == "--ratio_table") {
            ratioTable = true;
            continue;
        }
        if (argument.rfind("--fast_path=", 0) == 0) {
            const std::string name = argument.substr(std::strlen("--fast_path="));
            FastPath path = FastPath::portable;
            if (!FastPathNamed(name.c_str(), path)) {
                std::fprintf(stderr, "raycast-bench: no fast path is called %s (portable, sse2, simd128, avx2, avx512)\n",
                             name.c_str());
                return 2;
            }
            if (!UseFastPath(path)) {
                std::fprintf(stderr, "raycast-bench: the %s path is not available here\n", name.c_str());
                return 2;
            }
            continue;
        }
        argv[kept++] = argv[n];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::AddCustomContext("fast_path", FastPathName(ActiveFastPath()));
    if (ratioTable) {
        RatioTable reporter(colour);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
