#pragma once
// A walk: everything a display driver handed the layer during one run, each event with the
// number of frames presented before it arrived. Played back into a fresh process at the
// same frames, it gives the same frames again, bit for bit: nothing else reaches the
// program (the generator's state follows from the frames drawn).
//
// The file is text, one line each (docs/walks.md has the format):
//   raycast-walk 1
//   windows 2
//   0 focus "Raycast Demo" gained
//   0 button "Raycast Demo" 0 down 110 22
//   7 key down 0x26 0x48 extended
//   7 key down 0x26 0x48 extended repeat
//   windows 5
//   9 wheel -120 40 60
//   31 close "Zorble_Ray"
//   end 31
// A file is read whole and checked before anything of it is played: one that is
// malformed, cut short, of another version or beyond the limits below is refused with one
// line saying why.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace walk {

inline constexpr int formatVersion = 1;
inline constexpr std::string_view magic = "raycast-walk";

// Limits a recorder keeps and a reader enforces: far beyond any real run, small enough
// that no file can make a reader allocate or loop without end.
inline constexpr std::size_t longestLine = 512;        // bytes, without the newline
inline constexpr std::size_t largestFile = 32u << 20;  // bytes
inline constexpr long mostEvents = 1000000;
inline constexpr long mostFrames = 10000000;
inline constexpr std::size_t longestTitle = 255;
inline constexpr int largestCoordinate = 32767;  // |x|, |y|, |dx|, |dy|, |wheel delta|

struct Event {
    enum class Kind { Key, MouseMove, MouseMotion, MouseButton, Wheel, Close, Focus };
    long frame = 0;  // frames presented before the event arrived
    // Native windows created, shown, hidden or destroyed before it arrived: within one
    // frame (the first above all, which holds the whole settings window) that is what
    // tells an event that came before the render window from one that came after.
    long windowChanges = 0;
    Kind kind = Kind::Key;
    // Title of the window aimed at; empty for none (the focus lost, or a window that was
    // not the visible one of its title, which the layer treats as none).
    std::string window;
    // Key
    bool down = false;  // also MouseButton; Focus: gained
    unsigned virtualKey = 0;
    unsigned scanCode = 0;
    bool extended = false;
    bool repeat = false;
    // MouseMove: x, y, dx, dy; MouseMotion: dx, dy; MouseButton: x, y, button;
    // Wheel: delta, and x, y the cursor's screen position at the time
    int x = 0, y = 0, dx = 0, dy = 0;
    int button = 0;
    int delta = 0;

    friend bool operator==(const Event&, const Event&) = default;
};

struct Walk {
    std::vector<Event> events;
    long endFrame = 0;  // frames presented when the recording ended
};

// The line of an event, without the newline.
std::string FormatEvent(const Event& event);
std::string FormatHeader();
std::string FormatEnd(long frames);
// The line that says the events below it came after that many window changes.
std::string FormatWindowChanges(long changes);

struct ParseResult {
    Walk walk;
    std::string error;  // empty when the file was understood; else one line, naming the line
};

// Checks the whole text; either a walk or the reason it is refused.
ParseResult ParseWalk(std::string_view text);

// Reads and checks a walk file. Errors start with "walk <path>: ".
ParseResult ReadWalkFile(const std::string& path);

// The digest of one presented frame, as a line of its own: "FRAME WIDTHxHEIGHT HASH" with
// the 64-bit FNV-1a hash of its pixels (0xAARRGGBB words, least significant byte first,
// row by row) in 16 hexadecimal digits.
std::string FrameDigestLine(long frame, const std::uint32_t* pixels, int pitchBytes, int width, int height);

}  // namespace walk
