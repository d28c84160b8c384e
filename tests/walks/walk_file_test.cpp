// The walk file: what is read back as written, and every way a file is refused, each with
// the one line a user sees; the file a recording goes into. The replays themselves are checked through raycast-render
// (walk_replay_test.cpp) and the golden walks.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/portable/drivers/walk/recording_file.h"
#include "platform/portable/drivers/walk/walk_file.h"

namespace {

using walk::Event;

std::string Walk(const std::string& body)
{
    return "raycast-walk 1\n" + body;
}

// Fields not set here keep the defaults of Event. The round trip below compares whole events, so a
// test should fill in only what the line of that kind can carry.
Event Make(Event::Kind kind, long frame)
{
    Event event;
    event.kind = kind;
    event.frame = frame;
    return event;
}

// Builds events of each kind the tests use, writes them as text with the Format functions, parses
// that text and expects equal events. The values sit at edges where they can: both ends of the
// position range, a title that needs escaping, events with no window.
TEST(WalkFile, EveryKindOfEventReadsBackAsWritten)
{
    std::vector<Event> events;
    Event key = Make(Event::Kind::Key, 0);
    key.down = true;
    key.virtualKey = 0x26;
    key.scanCode = 0x48;
    key.extended = true;
    key.repeat = true;
    events.push_back(key);
    // The same object is reused for a second key event. The repeat flag has to go along with
    // `down`, since the parser refuses a key going up that repeats.
    key.down = false;
    key.repeat = false;
    key.extended = false;
    key.virtualKey = 0x42;
    key.scanCode = 0x30;
    events.push_back(key);
    Event move = Make(Event::Kind::MouseMove, 3);
    move.window = "Raycast Demo";
    move.x = -5;
    move.y = 32767;
    move.dx = -32767;
    move.dy = 0;
    events.push_back(move);
    Event motion = Make(Event::Kind::MouseMotion, 3);
    motion.dx = 7;
    motion.dy = -9;
    events.push_back(motion);
    Event button = Make(Event::Kind::MouseButton, 4);
    // The quotes and the backslash would end or garble a quoted title if written raw, and the byte
    // 0x01 would make the parser refuse the whole file as not printable. The title comes back only
    // if the writer escapes all three.
    button.window = "A \"quoted\" \\ title\x01";
    button.button = 3;
    button.down = true;
    button.x = 10;
    button.y = 20;
    events.push_back(button);
    Event wheel = Make(Event::Kind::Wheel, 4);
    wheel.delta = -240;
    wheel.x = 100;
    wheel.y = 200;
    events.push_back(wheel);
    Event focus = Make(Event::Kind::Focus, 9);
    focus.window = "Zorble_Ray";
    focus.down = true;
    focus.windowChanges = 6;
    events.push_back(focus);
    // Focus lost: `down` stays false and no window is named, the counterpart of the focus gained
    // just before it in the same frame.
    Event lost = Make(Event::Kind::Focus, 9);
    lost.windowChanges = 6;
    events.push_back(lost);
    Event close = Make(Event::Kind::Close, 12);
    close.window = "Zorble_Ray";
    close.windowChanges = 7;
    events.push_back(close);
    Event nowhere = Make(Event::Kind::MouseButton, 12);
    nowhere.windowChanges = 7;
    events.push_back(nowhere);

    std::string text = walk::FormatHeader() + "\n";
    long changes = 0;
    // An event's line does not hold its windowChanges. The count goes on a line of its own,
    // written only when it differs from the last one, and holds for the events after it. Here the
    // first six events have 0 and get no such line, the two focus events share one line for 6, and
    // the last two share one for 7.
    for (const Event& event : events) {
        if (event.windowChanges != changes) {
            text += walk::FormatWindowChanges(event.windowChanges) + "\n";
            changes = event.windowChanges;
        }
        text += walk::FormatEvent(event) + "\n";
    }
    // The walk may end later than its last event: frame 15 here, with the last event at frame 12.
    // The reverse is refused, as a case further down shows.
    text += walk::FormatEnd(15) + "\n";
    const walk::ParseResult read = walk::ParseWalk(text);
    ASSERT_EQ(read.error, "") << text;
    EXPECT_EQ(read.walk.events, events) << text;
    EXPECT_EQ(read.walk.endFrame, 15);
}

TEST(WalkFile, CommentsAndWindowsCarriageReturnsAreRead)
{
    // Each line ends in a carriage return and a line feed. The comment line yields no event, and
    // the `windows 2` line shows up only as the windowChanges of the event after it.
    const walk::ParseResult read =
        walk::ParseWalk("raycast-walk 1\r\n# made by hand\r\nwindows 2\r\n0 close \"X\"\r\nend 0\r\n");
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.walk.events.size(), 1u);
    EXPECT_EQ(read.walk.events[0].windowChanges, 2);
    EXPECT_EQ(read.walk.events[0].window, "X");
}

// One refused file: `what` labels it in a failure message, `text` is the file from its first byte,
// and `error` is the entire message expected, line number included.
struct BadWalk {
    const char* what;
    std::string text;
    std::string error;
};

TEST(WalkFile, RefusesWhatIsNotAWholeWalkOfThisVersion)
{
    // With this title the line is 266 characters, well below the limit of 512, so the refusal
    // comes from the rule for titles and not from the one for long lines.
    const std::string longTitle(256, 'a');
    // Each text is meant to break one rule, so that its message is the one reported. The binary
    // case gives its length, 19, because the string would otherwise stop at the embedded zero
    // byte. The huge end is 2^64 + 1, which would wrap round to an acceptable 1 in unchecked
    // 64-bit arithmetic.
    const std::vector<BadWalk> cases = {
        {"empty", "", "empty, not a walk"},
        {"other file", "P6\n320 240\n", "line 1: not a walk: the first line is not 'raycast-walk 1'"},
        {"other version", "raycast-walk 2\n0 close \"X\"\nend 1\n",
         "line 1: a walk of version '2'; this program plays version 1"},
        {"binary", Walk(std::string("0 close \"X\0\"\nend 0\n", 19)),
         "not a walk: it holds bytes that are not printable text"},
        {"high bytes", Walk("0 close \"\xc3\xa9\"\nend 0\n"), "not a walk: it holds bytes that are not printable text"},
        {"cut in a line", Walk("0 close \"X\"\nend 0"), "cut short: its last line has no end"},
        {"cut after a line", Walk("0 close \"X\"\n"), "cut short: it has no 'end' line"},
        {"header only", "raycast-walk 1\n", "cut short: it has no 'end' line"},
        {"long line", Walk("0 close \"" + std::string(600, 'x') + "\"\nend 0\n"), "line 2: longer than 512 characters"},
        {"long title", Walk("0 close \"" + longTitle + "\"\nend 0\n"),
         "line 2: a window is named by its title in quotes, or '-' for none"},
        {"lone carriage return", Walk("0 close \"X\"\rend 0\n"), "line 2: a carriage return inside a line"},
        {"after the end", Walk("end 3\n4 close \"X\"\n"), "line 3: more after the 'end' line"},
        {"two ends", Walk("end 3\nend 3\n"), "line 3: more after the 'end' line"},
        {"huge frame", Walk("99999999999 close \"X\"\nend 0\n"),
         "line 2: a line starts with a frame number from 0 to 10000000 or is the 'end' line"},
        {"frame past the limit", Walk("10000001 close \"X\"\nend 10000001\n"),
         "line 2: a line starts with a frame number from 0 to 10000000 or is the 'end' line"},
        {"huge end", Walk("end 18446744073709551617\n"),
         "line 2: 'end' takes the number of frames presented, 0 to 10000000"},
        {"negative frame", Walk("-1 close \"X\"\nend 0\n"),
         "line 2: a line starts with a frame number from 0 to 10000000 or is the 'end' line"},
        {"leading zero", Walk("07 close \"X\"\nend 7\n"),
         "line 2: a line starts with a frame number from 0 to 10000000 or is the 'end' line"},
        {"frames backwards", Walk("5 close \"X\"\n4 close \"X\"\nend 5\n"), "line 3: frame 4 comes after frame 5"},
        {"end before the last event", Walk("5 close \"X\"\nend 4\n"),
         "line 3: the walk ends at frame 4, before its last event at frame 5"},
        {"window changes backwards", Walk("windows 3\nwindows 2\nend 0\n"),
         "line 3: window changes go from 3 back to 2"},
        {"unknown event", Walk("0 jump 3\nend 0\n"), "line 2: unknown event 'jump'"},
        {"frame without event", Walk("0\nend 0\n"), "line 2: a frame number and no event"},
        {"empty line", Walk("\nend 0\n"), "line 2: an empty line"},
        {"open quote", Walk("0 close \"X\nend 0\n"), "line 2: a title has no closing quote"},
        {"key up repeats", Walk("0 key up 0x26 0x48 repeat\nend 0\n"), "line 2: only a key going down repeats"},
        {"key in decimal", Walk("0 key down 38 72\nend 0\n"), "line 2: a virtual key is written 0x01 to 0xfe"},
        {"key flags swapped", Walk("0 key down 0x26 0x48 repeat extended\nend 0\n"),
         "line 2: a key's flags are 'extended' and then 'repeat'"},
        {"scan code too big", Walk("0 key down 0x26 0xc8\nend 0\n"), "line 2: a scan code is written 0x00 to 0x7f"},
        {"button out of range", Walk("0 button \"X\" 4 down 1 1\nend 0\n"), "line 2: a mouse button is 0 to 3"},
        {"huge coordinate", Walk("0 move \"X\" 1 1 99999 0\nend 0\n"),
         "line 2: positions and motions are whole numbers from -32767 to 32767"},
        {"still wheel", Walk("0 wheel 0 1 1\nend 0\n"), "line 2: a wheel turns by -32767 to 32767, not 0"},
        {"missing values", Walk("0 motion 1\nend 0\n"), "line 2: 'motion' takes 2 values, not 1"},
        {"focus neither", Walk("0 focus - maybe\nend 0\n"), "line 2: the focus is 'gained' or 'lost'"},
        {"bad escape", Walk("0 close \"a\\qb\"\nend 0\n"),
         "line 2: a window is named by its title in quotes, or '-' for none"},
    };
    // EXPECT and not ASSERT, so one wrong message does not hide the cases after it. Several texts
    // hold a good event before the bad line, such as the one ending at frame 4 after an event at
    // frame 5, and that event must not be handed out either.
    for (const BadWalk& bad : cases) {
        const walk::ParseResult read = walk::ParseWalk(bad.text);
        EXPECT_EQ(read.error, bad.error) << bad.what;
        EXPECT_TRUE(read.walk.events.empty()) << bad.what << ": a refused walk keeps none of its events";
    }
}

TEST(WalkFile, RefusesMoreEventsThanAnyRecording)
{
    std::string text = "raycast-walk 1\n";
    text.reserve(static_cast<std::size_t>(walk::mostEvents + 1) * 12);
    for (long event = 0; event <= walk::mostEvents; ++event) text += "0 motion 1 1\n";
    text += "end 0\n";
    EXPECT_EQ(walk::ParseWalk(text).error, "line 1000002: more than 1000000 events");
}

TEST(WalkFile, RefusesAFileLargerThanAnyWalkBeforeReadingItsLines)
{
    // The header's 15 bytes push the text over the limit. The body is one huge line without an
    // end, which other rules would refuse too, so getting the message about size shows that this
    // check comes first.
    const std::string text = Walk(std::string(walk::largestFile, '#'));
    EXPECT_EQ(walk::ParseWalk(text).error, "larger than 32 MiB, more than any walk can be");
}

TEST(WalkFile, DigestLinesNameTheFrameItsSizeAndItsPixels)
{
    // Four pixels in two rows of two. The pitch passed below is in bytes: 8 for two pixels of 4
    // bytes with nothing after them.
    const std::uint32_t pixels[] = {0xFF000000u, 0xFFFFFFFFu, 0x12345678u, 0xdeadbeefu};
    const std::string line = walk::FrameDigestLine(7, pixels, 8, 2, 2);
    EXPECT_EQ(line.substr(0, 6), "7 2x2 ") << line;
    EXPECT_EQ(line.size(), std::string("7 2x2 ").size() + 16);
    // The pitch skips what lies beyond a row's width.
    const std::uint32_t padded[] = {0xFF000000u, 0xFFFFFFFFu, 0x1u, 0x12345678u, 0xdeadbeefu, 0x2u};
    // Rows are now 12 bytes apart, with a third value after each pair of pixels. The line must
    // equal the unpadded one, so the digest depends on the picture and not on how it lies in
    // memory.
    EXPECT_EQ(walk::FrameDigestLine(7, padded, 12, 2, 2), line);
    // Differs from `pixels` in the lowest bit of the last pixel alone, which must be enough to
    // change the digest.
    std::uint32_t changed[4] = {0xFF000000u, 0xFFFFFFFFu, 0x12345678u, 0xdeadbeeeu};
    EXPECT_NE(walk::FrameDigestLine(7, changed, 8, 2, 2), line);
}

}  // namespace

namespace {

// Read in binary so that the bytes, and thus the lengths cut below, are those on disk. A file that
// cannot be opened gives an empty string, which the first ASSERT in the test then reports as a
// failure.
std::string GoldenWalk(const std::string& name)
{
    std::ifstream file(std::string(RAYCAST_WALK_DATA) + "/" + name + ".walk", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Tries every proper prefix, from no bytes to all but the last. The hard cuts are in the final
// line: an `end 152` cut to `end 15` still looks complete, and only the missing line end gives it
// away. ASSERT stops at the first bad length instead of reporting thousands.
TEST(WalkFile, NoPartOfAWalkIsTakenForAWholeOne)
{
    for (const char* name : {"settings-mouse", "held-keys"}) {
        const std::string text = GoldenWalk(name);
        ASSERT_EQ(walk::ParseWalk(text).error, "") << name;
        for (std::size_t length = 0; length < text.size(); ++length) {
            const walk::ParseResult read = walk::ParseWalk(std::string_view(text).substr(0, length));
            ASSERT_NE(read.error, "") << name << " cut after " << length << " bytes";
            ASSERT_TRUE(read.walk.events.empty());
        }
    }
}

// A scratch folder of the test's own.
struct Folder {
    std::filesystem::path path;
    Folder()
    {
        // mkdtemp overwrites the six X's in place and creates the folder, so it needs a writable
        // buffer that ends in them.
        std::string name = (std::filesystem::temp_directory_path() / "raycast-walk-test-XXXXXX").string();
        path = ::mkdtemp(name.data());
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string File(const char* name) const { return (path / name).string(); }
    // Lists everything in the folder, so a temporary file left behind by a recording shows up.
    // Sorted because a directory is iterated in no specified order.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

std::string Contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The stream is a temporary, so it is flushed and closed before the
// function returns and a read right after sees the text.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

TEST(RecordingFile, TheWalkTakesThePlaceOfTheFileOnlyWhenItEnds)
{
    // Declared before the recording, so it is destroyed after it: the folder is removed once the
    // recording is done with its files.
    Folder folder;
    const std::string target = folder.File("run.walk");
    WriteFile(target, "before\n");
    walk::RecordingFile recording;
    ASSERT_EQ(recording.Open(target), "");
    recording.Line(walk::FormatHeader());
    recording.Line("0 close \"X\"");
    EXPECT_EQ(Contents(target), "before\n") << "a run still going leaves the file as it was";
    // End adds the `end 3` line itself and puts the finished walk in place of the old contents.
    recording.End(3);
    EXPECT_EQ(recording.Problem(), "");
    EXPECT_EQ(Contents(target), "raycast-walk 1\n0 close \"X\"\nend 3\n");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"run.walk"});
}

TEST(RecordingFile, ALinkIsFollowedAndADiscardedWalkLeavesNothing)
{
    Folder folder;
    WriteFile(folder.File("real.walk"), "before\n");
    // The link's target is relative, so it resolves within the scratch folder.
    std::filesystem::create_symlink("real.walk", folder.path / "link.walk");
    {
        walk::RecordingFile recording;
        ASSERT_EQ(recording.Open(folder.File("link.walk")), "");
        recording.Line(walk::FormatHeader());
        recording.End(0);
    }
    // Had the finished walk been put in place of the link, a regular file would stand here and
    // real.walk would still read "before".
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path / "link.walk"));
    EXPECT_EQ(Contents(folder.File("real.walk")), "raycast-walk 1\nend 0\n");
    {
        walk::RecordingFile recording;
        ASSERT_EQ(recording.Open(folder.File("real.walk")), "");
        recording.Line(walk::FormatHeader());
        // Discarded after a line was already recorded: the target must keep the walk from the
        // block above, and the listing below must show no third file.
        recording.Discard();
    }
    EXPECT_EQ(Contents(folder.File("real.walk")), "raycast-walk 1\nend 0\n");
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"link.walk", "real.walk"}));
    // A folder is refused on opening, before anything is recorded.
    walk::RecordingFile intoFolder;
    EXPECT_EQ(intoFolder.Open(folder.path.string()),
              "cannot record the walk into " + folder.path.string() + ": it is a folder");
}

}  // namespace
