// Walks given to the programs: raycast-render --replay and raycast --replay/--record refuse
// a walk they cannot play whole with one line and exit status 2, before anything runs or
// any file is written; a walk that plays differs from its recording in no frame.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/program_runner.h"

namespace {

// The build must define both macros as string literals: the path of the program under test, and
// the folder that holds the recorded walks and their digests.
const std::string render = RAYCAST_RENDER_PATH;
const std::string data = RAYCAST_WALK_DATA;

// Reads a recorded file whole, so that Golden("settings-letters", "walk") gives the text of
// settings-letters.walk in the data folder.
std::string Golden(const std::string& name, const std::string& extension)
{
    return ReadWholeFile(data + "/" + name + "." + extension);
}

// The walk's text without its lines that start with `start`.
std::string Without(std::string text, const std::string& start)
{
    // The text must end in a newline, because each step looks for the next one.
    std::string kept;
    std::size_t at = 0;
    while (at < text.size()) {
        // One past the newline, so a kept line keeps its newline and the next search starts on a
        // fresh line.
        const std::size_t end = text.find('\n', at) + 1;
        const std::string line = text.substr(at, end - at);
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a prefix test. The blank in "end " therefore matters: it drops "end 16" but would
        // keep a line starting with "ended".
        if (line.rfind(start, 0) != 0) kept += line;
        at = end;
    }
    return kept;
}

// Changes the first occurrence only. A missing `from` fails the test but gives the text back
// unchanged; without that check a case could quietly run on the good walk.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns a string.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The whole contract of a refusal: status 2, exactly one line on the error stream and nothing on
// standard output. `context` names the failing case, as callers use this in loops.
void ExpectOneLine(const ProgramResult& result, const std::string& line, const std::string& context)
{
    EXPECT_EQ(result.exitCode, 2) << context;
    EXPECT_EQ(result.err, line + "\n") << context;
    EXPECT_EQ(result.out, "") << context;
}

struct Refused {
    const char* what;
    std::string walk;   // null: no file at all
    std::string error;  // after "walk FILE: "
};

TEST(WalkReplay, RefusedWalksRunNothingAndWriteNothing)
{
    const std::string good = Golden("settings-letters", "walk");
    // Apart from the binary one, each bad walk is the good one with a single change. Taking off
    // four characters removes the last newline and leaves a broken line, while dropping the "end "
    // line leaves whole lines only; the two are reported with different messages.
    const std::vector<Refused> cases = {
        {"cut short", good.substr(0, good.size() - 4), "cut short: its last line has no end"},
        {"no end line", Without(good, "end "), "cut short: it has no 'end' line"},
        {"another version", Replace(good, "raycast-walk 1", "raycast-walk 7"),
         "line 1: a walk of version '7'; this program plays version 1"},
        {"binary", std::string("\x89PNG\r\n\x1a\n", 8), "not a walk: it holds bytes that are not printable text"},
        {"a bad line late in the walk", Replace(good, "10 key down", "10 key sideways"),
         "line 33: a key goes 'down' or 'up'"},
    };
    for (const Refused& refused : cases) {
        // A fresh folder for each case, so the listing below cannot hold files of an earlier one.
        ScratchDirectory scratch;
        const std::string walkFile = scratch.File("bad.walk");
        WriteWholeFile(walkFile, refused.walk);
        const ProgramResult result = RunProgram(
            render, {"--replay", walkFile, "--digests", scratch.File("digests"), "--out", scratch.File("last.png")});
        ExpectOneLine(result, "raycast-render: walk " + walkFile + ": " + refused.error, refused.what);
        // Only the input is left in the folder: neither the digests nor the picture was created,
        // not even empty.
        EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"bad.walk"}) << refused.what;
    }
    ScratchDirectory scratch;
    // A path that cannot be read at all is refused in the same form, with the system's error text
    // after the name.
    ExpectOneLine(RunProgram(render, {"--replay", scratch.File("none.walk"), "--digests", scratch.File("d")}),
                  "raycast-render: walk " + scratch.File("none.walk") + ": No such file or directory", "missing");
    ExpectOneLine(RunProgram(render, {"--replay", scratch.Path().string(), "--digests", scratch.File("d")}),
                  "raycast-render: walk " + scratch.Path().string() + ": Is a directory", "a folder");
}

TEST(WalkReplay, AWalkThatEndsBeforeTheProgramIsClosedAfterItsLastFrame)
{
    // Without its close the walk still ends at frame 16: the frames are the same.
    ScratchDirectory scratch;
    // The "end" line stays, so the walk is still complete as a file; only the event that closes
    // the window is gone.
    WriteWholeFile(scratch.File("open.walk"), Without(Golden("settings-letters", "walk"), "16 close"));
    const ProgramResult result =
        RunProgram(render, {"--replay", scratch.File("open.walk"), "--digests", scratch.File("digests")});
    // A failed run may leave no digests to read, so the test stops here and shows the program's
    // own message.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadWholeFile(scratch.File("digests")), Golden("settings-letters", "digests"));
}

TEST(WalkReplay, APlayThatGoesAnotherWayStopsWithOneLine)
{
    struct Case {
        const char* what;
        std::string walk;
        std::string error;
        bool byTheTool;  // reported by raycast-render after the run, or by the replay itself
    };
    const std::string good = Golden("settings-letters", "walk");
    // These walks are well formed and fail only while they play. In the first, the close stays at
    // frame 16 while the end moves to 20, so the program is done four frames early. In the third,
    // the program already waits at frame 0 for a key that comes at frame 3.
    const std::vector<Case> cases = {
        {"frames after the close", Replace(good, "end 16", "end 20"),
         "raycast-render: walk {walk}: the program ended at frame 16, and the walk at frame 20 (32 of 32 events "
         "played)",
         true},
        {"a window that never opens", "raycast-walk 1\n0 close \"Elsewhere\"\nend 0\n",
         "walk: the replay cannot go on as recorded: the program waits for input in GetMessageA, and the walk's next "
         "event is for the window \"Elsewhere\", which is not open",
         false},
        {"a key later than the program waits", "raycast-walk 1\n3 key down 0x26 0x48 extended\nend 3\n",
         "walk: the replay cannot go on as recorded: the program waits for input in GetMessageA at frame 0, and the "
         "walk's next event comes at frame 3",
         false},
    };
    for (const Case& c : cases) {
        ScratchDirectory scratch;
        const std::string walkFile = scratch.File("other.walk");
        WriteWholeFile(walkFile, c.walk);
        const ProgramResult result = RunProgram(render, {"--replay", walkFile, "--digests", scratch.File("digests")});
        std::string line = c.error;
        // The walk's path is known only once the scratch folder exists, so the table holds the six
        // characters {walk} in its place. Cases without them are compared as they stand.
        if (const std::size_t at = line.find("{walk}"); at != std::string::npos) line.replace(at, 6, walkFile);
        ExpectOneLine(result, line, c.what);
        // The run had begun by the time it failed, yet no digests of the frames before that may be
        // left behind.
        EXPECT_FALSE(std::filesystem::exists(scratch.File("digests"))) << c.what;
    }
}

TEST(WalkReplay, OptionsThatAWalkDecidesCannotBeGivenWithIt)
{
    ScratchDirectory scratch;
    const std::string walkFile = data + "/focus-away.walk";
    // The first entry of each list is the option that the message must name; a second one is its
    // value. The first list spells out its type so that the compiler can deduce the type of the
    // whole.
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"--size", "320x240"}, {"--keys", "UU"}, {"--frames", "3"}, {"--program"}}) {
        // An output is asked for, so the refusal cannot come from having nothing to write.
        std::vector<std::string> arguments = {"--replay", walkFile, "--out", scratch.File("a.png")};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        ExpectOneLine(RunProgram(render, arguments),
                      "raycast-render: " + extra[0] +
                          " cannot be used with --replay: the walk holds its settings, keys and frames",
                      extra[0]);
    }
    ExpectOneLine(RunProgram(render, {"--digests", scratch.File("d"), "--out", scratch.File("a.png")}),
                  "raycast-render: --digests needs --replay WALK", "digests alone");
    // A walk that can be played is still refused when no output is named.
    ExpectOneLine(RunProgram(render, {"--replay", walkFile}),
                  "raycast-render: nothing to write: give --digests FILE, --out FILE, --cells FILE and/or --map FILE",
                  "nothing to write");
}

TEST(WalkReplay, TheLastFrameOfAWalkIsTheFrameTheProgramDrawsForTheSameChoices)
{
    // settings-letters ends in 320x240 red after Right, Up, Up, Left, each a frame apart.
    ScratchDirectory scratch;
    // ASSERT, because the comparisons below need the files of both runs.
    ASSERT_EQ(RunProgram(render, {"--replay", data + "/settings-letters.walk", "--out", scratch.File("walk.ppm"),
                                  "--cells", scratch.File("walk.cells"), "--map", scratch.File("walk-map.ppm")})
                  .exitCode,
              0);
    // The same choices given as options: RUUL stands for the walk's Right, Up, Up, Left.
    ASSERT_EQ(RunProgram(render, {"--program", "--size", "320x240", "--colours", "red", "--keys", "RUUL", "--out",
                                  scratch.File("keys.ppm"), "--cells", scratch.File("keys.cells"), "--map",
                                  scratch.File("keys-map.ppm")})
                  .exitCode,
              0);
    // Each suffix names one pair of files, such as walk-map.ppm and keys-map.ppm, which must be
    // equal byte for byte.
    for (const std::string suffix : {".cells", ".ppm", "-map.ppm"}) {
        EXPECT_EQ(ReadWholeFile(scratch.File("walk" + suffix)), ReadWholeFile(scratch.File("keys" + suffix))) << suffix;
    }
    // And another walk's last frame is another.
    ASSERT_EQ(
        RunProgram(render, {"--replay", data + "/focus-away.walk", "--cells", scratch.File("other.cells")}).exitCode,
        0);
    // Without this, the comparisons above would also pass if every run wrote the same cells.
    EXPECT_NE(ReadWholeFile(scratch.File("other.cells")), ReadWholeFile(scratch.File("keys.cells")));
}

TEST(Versions, BothProgramsPrintTheBuildsVersion)
{
    // The version macro must be a string literal, as it is joined to its neighbours at compile
    // time.
    EXPECT_EQ(RunProgram(render, {"--version"}).out, "raycast-render " RAYCAST_VERSION_EXPECTED "\n");
#ifdef RAYCAST_PATH
    // The demo is tested only in builds that define its path.
    const ProgramResult result = RunProgram(RAYCAST_PATH, {"--version"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "raycast " RAYCAST_VERSION_EXPECTED "\n");
#endif
}

#ifdef RAYCAST_PATH
TEST(DemoCommandLine, HelpAndRefusalsNeedNoDisplay)
{
    const ProgramResult help = RunProgram(RAYCAST_PATH, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Finding the text at position 0 means that the help starts with this usage line.
    EXPECT_EQ(help.out.rfind("usage: raycast [--record FILE | --replay FILE] [--version] [--help]\n", 0), 0u)
        << help.out;
    // The newline and two blanks before the option ask for a line of its own in the list; its
    // mention in the usage line does not count.
    for (const char* option : {"--record FILE", "--replay FILE", "--version", "--help"})
        EXPECT_NE(help.out.find(std::string("\n  ") + option + " "), std::string::npos) << option;

    ScratchDirectory scratch;
    // Both lines are whole, so the missing "end" line is the only thing cut short.
    WriteWholeFile(scratch.File("cut.walk"), "raycast-walk 1\n0 close \"Zorble_Ray\"\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    // The files a.walk and b.walk are not created here, so the messages expected for them show
    // that the options are checked before a walk is opened.
    const std::vector<Case> cases = {
        {{"--replay", scratch.File("cut.walk")},
         "raycast: walk " + scratch.File("cut.walk") + ": cut short: it has no 'end' line"},
        {{"--record", scratch.Path().string()},
         "raycast: cannot record the walk into " + scratch.Path().string() + ": it is a folder"},
        {{"--record", scratch.File("no/such/folder.walk")},
         "raycast: cannot record the walk into " + scratch.File("no/such/folder.walk") + ": No such file or directory"},
        {{"--record", "a.walk", "--replay", "b.walk"}, "raycast: --record and --replay cannot be used together"},
        {{"--replay", "a.walk", "--replay", "b.walk"}, "raycast: option --replay given twice"},
        {{"--record"}, "raycast: option --record needs a file name"},
        {{"--fullscreen"}, "raycast: unknown option '--fullscreen' (see --help)"},
        {{"level1"}, "raycast: unexpected argument 'level1': the demo takes options only (see --help)"},
    };
    for (const Case& c : cases) {
        ExpectOneLine(RunProgram(RAYCAST_PATH, c.arguments), c.line, CommandLine("raycast", c.arguments));
    }
    // The refused recordings created neither a file nor the missing folders.
    EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"cut.walk"});
}

TEST(DemoCommandLine, ARecordingThatNeverStartedLeavesTheFileAsItWas)
{
    ScratchDirectory scratch;
    WriteWholeFile(scratch.File("kept.walk"), "what was there\n");
    // No display: the demo stops before it runs.
    const ProgramResult result =
        RunProgram("/usr/bin/env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", RAYCAST_PATH,
                                    "--record", scratch.File("kept.walk")});
    // Status 1 tells a demo that could not start from a refused command line, which gives 2.
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(ReadWholeFile(scratch.File("kept.walk")), "what was there\n");
    // No temporary file may stay beside the old recording either.
    EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"kept.walk"});
}
#endif

}  // namespace
