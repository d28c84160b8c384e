/*
 * Turns walks into lines of text and back, and boils a frame's pixels down to one line that can be
 * compared. The Format functions build one line at a time without a line end, so their caller has
 * to add it. Reading goes from ReadWalkFile, which loads the bytes, to ParseWalk, which cuts them
 * into lines, lets Split cut a line into words and ParseEvent fill an Event from them. The reader
 * is strict and stops at the first fault, so a change of spelling in FormatEvent needs the same
 * change in ParseEvent. Nothing is remembered between calls.
 */
#include "platform/portable/drivers/walk/walk_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

namespace walk {

namespace {

// Keeps a title within one line of printable ASCII, as ParseWalk demands: quotes and backslashes
// get a backslash in front, and bytes outside 0x20 to 0x7e become \x with two digits, so byte 0xe9
// is written \xe9. An empty title would come out as two bare quotes, which Title refuses; Aimed
// handles that case.
std::string Quoted(std::string_view title)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : title) {
        // Where char is signed, bytes from 0x80 up are negative, and shifting one would index
        // outside the digit table.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out + '"';
}

// A window whose title really is a dash gets quotes around it, so it stays distinct from the bare
// dash for no window.
std::string Aimed(std::string_view title)
{
    return title.empty() ? std::string("-") : Quoted(title);
}

// The width pads but does not cut: 5 gives 0x05, while 0x123 would give five characters, which
// HexByte refuses. Values must therefore fit in one byte.
std::string Hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%02x", value);
    return text;
}

// The words of one line, a quoted title counting as one word (kept with its quotes).
struct Words {
    // Views into the line given to Split, valid only as long as the text behind that line.
    std::vector<std::string_view> words;
    // Empty when the whole line was split; otherwise words holds just what came before the fault.
    std::string error;
};

Words Split(std::string_view line)
{
    Words result;
    std::size_t at = 0;
    while (at < line.size()) {
        if (line[at] == ' ') {
            ++at;
            continue;
        }
        const std::size_t start = at;
        if (line[at] == '"') {
            ++at;
            while (at < line.size() && line[at] != '"') {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the title. When the backslash is the last character, at lands one past the end,
                // which is why the check after the loop uses >= and not ==.
                at += line[at] == '\\' ? 2 : 1;
            }
            if (at >= line.size()) {
                result.error = "a title has no closing quote";
                return result;
            }
            ++at;
            // Without this, "a"b would pass as two words although no space parts them.
            if (at < line.size() && line[at] != ' ') {
                result.error = "a title runs into the next word";
                return result;
            }
        } else {
            while (at < line.size() && line[at] != ' ') {
                ++at;
            }
        }
        result.words.push_back(line.substr(start, at - start));
    }
    return result;
}

bool Digit(char character)
{
    return character >= '0' && character <= '9';
}

// A decimal number from lowest to highest, with an optional minus sign and no leading
// zeros (one spelling per value, so that a walk reads back as it was written).
bool Number(std::string_view word, long lowest, long highest, long& value)
{
    if (word.empty() || word.size() > 12) {
        return false;
    }
    const std::size_t digits = word[0] == '-' ? 1 : 0;
    // Catches a lone minus sign, and keeps the read of word[digits] within the word.
    if (digits == word.size() || !Digit(word[digits])) {
        return false;
    }
    if (word[digits] == '0' && word.size() > digits + 1) {
        return false;
    }
    // The check for leading zeros lets -0 through, since just one digit follows the sign; it would
    // be a second spelling of 0.
    if (word == "-0") {
        return false;
    }
    // from_chars stops quietly at the first character that is no digit, so 12x would read as 12 if
    // end were not compared. A number too large for long comes back as an error. One that fails
    // the range check has already been written to value, so callers must not use value after
    // false.
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size() && value >= lowest && value <= highest;
}

// Goes through a local long, so value keeps its old content when the word is refused.
bool Coordinate(std::string_view word, int& value)
{
    long number = 0;
    if (!Number(word, -largestCoordinate, largestCoordinate, number)) {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

// 0x followed by two hexadecimal digits, lower case.
bool HexByte(std::string_view word, unsigned highest, unsigned& value)
{
    if (word.size() != 4 || word[0] != '0' || word[1] != 'x') {
        return false;
    }
    value = 0;
    for (const char c : word.substr(2)) {
        const int digit = Digit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
        if (digit < 0) {
            return false;
        }
        // For 0x4b this runs 0, then 4, then 4 * 16 + 11 = 75.
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value <= highest;
}

// Gives -1 for anything that is no hexadecimal digit. Upper case counts here, unlike in HexByte,
// so a title may spell a byte \xE9 as well as \xe9.
int HexDigit(char character)
{
    return Digit(character)                         ? character - '0'
           : (character >= 'a' && character <= 'f') ? character - 'a' + 10
           : (character >= 'A' && character <= 'F') ? character - 'A' + 10
                                                    : -1;
}

// A quoted title, or "-" for no window where none is allowed.
bool Title(std::string_view word, bool noneAllowed, std::string& title)
{
    // Clearing first means that a dash leaves the title empty, the same value for which Aimed
    // writes the dash.
    title.clear();
    if (noneAllowed && word == "-") {
        return true;
    }
    if (word.size() < 2 || word.front() != '"' || word.back() != '"') {
        return false;
    }
    const std::string_view inside = word.substr(1, word.size() - 2);
    for (std::size_t at = 0; at < inside.size(); ++at) {
        if (inside[at] != '\\') {
            if (inside[at] == '"') {
                return false;
            }
            title += inside[at];
            continue;
        }
        if (at + 1 >= inside.size()) {
            return false;
        }
        const char escaped = inside[++at];
        if (escaped == '"' || escaped == '\\') {
            title += escaped;
        } else if (escaped == 'x' && at + 2 < inside.size() && HexDigit(inside[at + 1]) >= 0 &&
                   HexDigit(inside[at + 2]) >= 0) {
            // Here at stands on the x: for \xe9 the two digits after it give 14 * 16 + 9 = 233.
            title += static_cast<char>(HexDigit(inside[at + 1]) * 16 + HexDigit(inside[at + 2]));
            // Moves to the second digit; the loop's own step then goes past it.
            at += 2;
        } else {
            return false;
        }
    }
    // The limit counts decoded bytes, so \xe9 weighs one and not four.
    return !title.empty() && title.size() <= longestTitle;
}

// What a line that names its window or its position wrongly is told, whatever its event.
constexpr const char* badWindow = "a window is named by its title in quotes, or '-' for none";
// The number is spelled out in these messages while Coordinate checks against largestCoordinate,
// so the two have to be changed together.
constexpr const char* badPosition = "positions are whole numbers from -32767 to 32767";

// One event line, after its frame number; an empty string when it is understood.
std::string ParseEvent(const std::vector<std::string_view>& words, Event& event)
{
    // There must be at least two words; ParseWalk turns away a lone frame number before calling.
    const std::string_view name = words[1];
    const std::size_t count = words.size();
    // The wanted count includes the frame number and the event's name, hence the 2 taken off in
    // the message: a 'move' line of five words is told it takes 5 values, not 3.
    const auto needs = [&](std::size_t wanted) {
        return count == wanted ? std::string()
                               : "'" + std::string(name) + "' takes " + std::to_string(wanted - 2) + " values, not " +
                                     std::to_string(count - 2);
    };
    if (name == "key") {
        event.kind = Event::Kind::Key;
        // Five words without flags, six with one, seven with both, as in 12 key down 0x25 0x4b
        // extended repeat.
        if (count < 5 || count > 7) {
            return "'key' takes down or up, a virtual key, a scan code and its flags";
        }
        if (words[2] != "down" && words[2] != "up") {
            return "a key goes 'down' or 'up'";
        }
        event.down = words[2] == "down";
        if (!HexByte(words[3], 0xfe, event.virtualKey) || event.virtualKey == 0) {
            return "a virtual key is written 0x01 to 0xfe";
        }
        if (!HexByte(words[4], 0x7f, event.scanCode)) {
            return "a scan code is written 0x00 to 0x7f";
        }
        // The flags are tried once each in a fixed order. With repeat before extended, the first
        // test fails, the second takes repeat, and next stops at 6 of 7, so the line is refused.
        // Both are only ever set to true here, so the event must arrive with them false.
        std::size_t next = 5;
        if (next < count && words[next] == "extended") {
            event.extended = true;
            ++next;
        }
        if (next < count && words[next] == "repeat") {
            if (!event.down) {
                return "only a key going down repeats";
            }
            event.repeat = true;
            ++next;
        }
        if (next != count) {
            return "a key's flags are 'extended' and then 'repeat'";
        }
        return {};
    }
    if (name == "move") {
        event.kind = Event::Kind::MouseMove;
        if (std::string error = needs(7); !error.empty()) {
            return error;
        }
        if (!Title(words[2], true, event.window)) {
            return badWindow;
        }
        if (!Coordinate(words[3], event.x) || !Coordinate(words[4], event.y) || !Coordinate(words[5], event.dx) ||
            !Coordinate(words[6], event.dy)) {
            return "positions and motions are whole numbers from -32767 to 32767";
        }
        return {};
    }
    if (name == "motion") {
        event.kind = Event::Kind::MouseMotion;
        if (std::string error = needs(4); !error.empty()) {
            return error;
        }
        if (!Coordinate(words[2], event.dx) || !Coordinate(words[3], event.dy)) {
            return "motions are whole numbers from -32767 to 32767";
        }
        return {};
    }
    if (name == "button") {
        event.kind = Event::Kind::MouseButton;
        if (std::string error = needs(7); !error.empty()) {
            return error;
        }
        if (!Title(words[2], true, event.window)) {
            return badWindow;
        }
        long button = 0;
        if (!Number(words[3], 0, 3, button)) {
            return "a mouse button is 0 to 3";
        }
        event.button = static_cast<int>(button);
        if (words[4] != "down" && words[4] != "up") {
            return "a button goes 'down' or 'up'";
        }
        event.down = words[4] == "down";
        if (!Coordinate(words[5], event.x) || !Coordinate(words[6], event.y)) {
            return badPosition;
        }
        return {};
    }
    if (name == "wheel") {
        event.kind = Event::Kind::Wheel;
        if (std::string error = needs(5); !error.empty()) {
            return error;
        }
        // Coordinate serves for the turn as well, since it has the same range; zero needs its own
        // test.
        if (!Coordinate(words[2], event.delta) || event.delta == 0) {
            return "a wheel turns by -32767 to 32767, not 0";
        }
        if (!Coordinate(words[3], event.x) || !Coordinate(words[4], event.y)) {
            return badPosition;
        }
        return {};
    }
    if (name == "close") {
        event.kind = Event::Kind::Close;
        if (std::string error = needs(3); !error.empty()) {
            return error;
        }
        if (!Title(words[2], true, event.window)) {
            return badWindow;
        }
        return {};
    }
    if (name == "focus") {
        event.kind = Event::Kind::Focus;
        if (std::string error = needs(4); !error.empty()) {
            return error;
        }
        if (!Title(words[2], true, event.window)) {
            return badWindow;
        }
        if (words[3] != "gained" && words[3] != "lost") {
            return "the focus is 'gained' or 'lost'";
        }
        // A focus event has no field of its own for this: down means gained, and FormatEvent reads
        // it the same way.
        event.down = words[3] == "gained";
        return {};
    }
    return "unknown event '" + std::string(name) + "'";
}

}  // namespace

// ParseWalk compares the first line with this text as a whole, so raising formatVersion makes it
// refuse walks recorded before.
std::string FormatHeader()
{
    return std::string(magic) + " " + std::to_string(formatVersion);
}

std::string FormatEnd(long frames)
{
    return "end " + std::to_string(frames);
}

// The count is a running total that holds for the events after this line, until the next such
// line.
std::string FormatWindowChanges(long changes)
{
    return "windows " + std::to_string(changes);
}

// The event's windowChanges is not part of the line: whoever writes a walk has to put a
// FormatWindowChanges line before the first event with a new count, or it reads back with the old
// one.
std::string FormatEvent(const Event& event)
{
    std::string line = std::to_string(event.frame) + " ";
    // Brings its own leading space, so "motion" with 3 and -2 becomes motion 3 -2.
    const auto number = [](int value) { return " " + std::to_string(value); };
    switch (event.kind) {
    case Event::Kind::Key:
        line += std::string("key ") + (event.down ? "down " : "up ") + Hex(event.virtualKey) + " " +
                Hex(event.scanCode);
        // The order of the two flags matters, as ParseEvent accepts only this one.
        if (event.extended) {
            line += " extended";
        }
        if (event.repeat) {
            line += " repeat";
        }
        break;
    case Event::Kind::MouseMove:
        line += "move " + Aimed(event.window) + number(event.x) + number(event.y) + number(event.dx) + number(event.dy);
        break;
    case Event::Kind::MouseMotion: line += "motion" + number(event.dx) + number(event.dy); break;
    case Event::Kind::MouseButton:
        line += "button " + Aimed(event.window) + number(event.button) + (event.down ? " down" : " up") +
                number(event.x) + number(event.y);
        break;
    case Event::Kind::Wheel: line += "wheel" + number(event.delta) + number(event.x) + number(event.y); break;
    case Event::Kind::Close: line += "close " + Aimed(event.window); break;
    case Event::Kind::Focus: line += "focus " + Aimed(event.window) + (event.down ? " gained" : " lost"); break;
    }
    return line;
}

ParseResult ParseWalk(std::string_view text)
{
    ParseResult result;
    const auto refuse = [&result](long line, const std::string& why) {
        result.walk = Walk{};
        result.error = line > 0 ? "line " + std::to_string(line) + ": " + why : why;
        return result;
    };
    if (text.size() > largestFile) {
        return refuse(0, "larger than " + std::to_string(largestFile >> 20) + " MiB, more than any walk can be");
    }
    // Covers the whole text, comments included; tabs and zero bytes are refused too. Titles pass
    // because Quoted has escaped such bytes.
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n' && c != '\r') || byte >= 0x7f) {
            return refuse(0, "not a walk: it holds bytes that are not printable text");
        }
    }
    if (text.empty()) {
        return refuse(0, "empty, not a walk");
    }
    // The loop below depends on this: every search for a newline then succeeds. Otherwise find
    // would return npos, and npos + 1 wraps to 0, sending the loop back to the start of the text.
    if (text.back() != '\n') {
        return refuse(0, "cut short: its last line has no end");
    }

    long lineNumber = 0;
    long windowChanges = 0;
    bool ended = false;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t newline = text.find('\n', at);
        std::string_view line = text.substr(at, newline - at);
        at = newline + 1;
        ++lineNumber;
        // Walks checked in on Windows may have come back with carriage returns.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Measured after the carriage return is dropped, so both kinds of line end have the same
        // limit.
        if (line.size() > longestLine) {
            return refuse(lineNumber, "longer than " + std::to_string(longestLine) + " characters");
        }
        if (line.find('\r') != std::string_view::npos) {
            return refuse(lineNumber, "a carriage return inside a line");
        }
        if (lineNumber == 1) {
            // Tested before comments are skipped, so the header has to be the very first line.
            const std::string header = FormatHeader();
            if (line == header) {
                continue;
            }
            const std::string prefix = std::string(magic) + " ";
            if (line.substr(0, prefix.size()) == prefix) {
                return refuse(lineNumber, "a walk of version '" + std::string(line.substr(prefix.size())) +
                                              "'; this program plays version " + std::to_string(formatVersion));
            }
            return refuse(lineNumber, "not a walk: the first line is not '" + header + "'");
        }
        // Only a # in the first column makes a comment. This comes before the test of ended, so
        // comments may also follow the 'end' line, though an empty line may not.
        if (!line.empty() && line[0] == '#') {
            continue;
        }
        if (ended) {
            return refuse(lineNumber, "more after the 'end' line");
        }
        const Words split = Split(line);
        if (!split.error.empty()) {
            return refuse(lineNumber, split.error);
        }
        const std::vector<std::string_view>& words = split.words;
        if (words.empty()) {
            return refuse(lineNumber, "an empty line");
        }
        // Events are stored in frame order, so the last one holds the highest frame so far.
        const long lastFrame = result.walk.events.empty() ? 0 : result.walk.events.back().frame;
        if (words[0] == "windows") {
            long changes = 0;
            if (words.size() != 2 || !Number(words[1], 0, mostFrames, changes)) {
                return refuse(lineNumber,
                              "'windows' takes the number of window changes, 0 to " + std::to_string(mostFrames));
            }
            // The same count twice is accepted; only a smaller one is refused.
            if (changes < windowChanges) {
                return refuse(lineNumber, "window changes go from " + std::to_string(windowChanges) + " back to " +
                                              std::to_string(changes));
            }
            windowChanges = changes;
            continue;
        }
        if (words[0] == "end") {
            long frames = 0;
            if (words.size() != 2 || !Number(words[1], 0, mostFrames, frames)) {
                return refuse(lineNumber,
                              "'end' takes the number of frames presented, 0 to " + std::to_string(mostFrames));
            }
            // Ending on the frame of the last event is allowed.
            if (frames < lastFrame) {
                return refuse(lineNumber, "the walk ends at frame " + std::to_string(frames) +
                                              ", before its last event at frame " + std::to_string(lastFrame));
            }
            result.walk.endFrame = frames;
            ended = true;
            continue;
        }
        Event event;
        // Each event carries the count in force where it stands: after windows 2, events get 2
        // until another such line, and those before the first one get 0.
        event.windowChanges = windowChanges;
        if (!Number(words[0], 0, mostFrames, event.frame)) {
            return refuse(lineNumber, "a line starts with a frame number from 0 to " + std::to_string(mostFrames) +
                                          " or is the 'end' line");
        }
        // Equal frames are fine, since several events can arrive in one frame; they keep their
        // order in the file.
        if (event.frame < lastFrame) {
            return refuse(lineNumber,
                          "frame " + std::to_string(event.frame) + " comes after frame " + std::to_string(lastFrame));
        }
        if (words.size() < 2) {
            return refuse(lineNumber, "a frame number and no event");
        }
        if (std::string error = ParseEvent(words, event); !error.empty()) {
            return refuse(lineNumber, error);
        }
        // Checked before the event is added, so a walk of exactly mostEvents events still passes.
        if (static_cast<long>(result.walk.events.size()) >= mostEvents) {
            return refuse(lineNumber, "more than " + std::to_string(mostEvents) + " events");
        }
        result.walk.events.push_back(std::move(event));
    }
    if (!ended) {
        return refuse(0, "cut short: it has no 'end' line");
    }
    return result;
}

ParseResult ReadWalkFile(const std::string& path)
{
    ParseResult result;
    const auto fail = [&](const std::string& why) {
        result.error = "walk " + path + ": " + why;
        return result;
    };
    // Binary mode hands the bytes to ParseWalk as they are in the file. The pointer closes the
    // file on every way out, and does not call fclose when the open failed.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (file == nullptr) {
        return fail(std::strerror(errno));
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        text.append(buffer, got);
        // One byte past the limit is enough to know.
        if (text.size() > largestFile) {
            // The text is already too long, so ParseWalk refuses it by its size and the rest need
            // not be read.
            break;
        }
        if (got < sizeof buffer) {
            // A short read means either the end of the file or an error; without this test a
            // failed read would be parsed as a shorter walk.
            if (std::ferror(file.get())) {
                return fail(std::strerror(errno));
            }
            break;
        }
    }
    result = ParseWalk(text);
    if (!result.error.empty()) {
        return fail(result.error);
    }
    return result;
}

// Gives the frame number, the size and a 64-bit hash of the pixels in 16 digits. All four bytes of
// a pixel count, the top one too, and so does their order. With a width or height of 0 no pixel is
// read and the hash keeps its starting value.
std::string FrameDigestLine(long frame, const std::uint32_t* pixels, int pitchBytes, int width, int height)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    const auto* rows = reinterpret_cast<const unsigned char*>(pixels);
    for (int y = 0; y < height; ++y) {
        // Rows are found by the pitch in bytes, so padding after the last pixel of a row stays out
        // of the hash. Widening y first keeps the product from overflowing an int.
        const auto* row = reinterpret_cast<const std::uint32_t*>(rows + static_cast<std::ptrdiff_t>(y) * pitchBytes);
        for (int x = 0; x < width; ++x) {
            // Takes the bytes by shifting, lowest first, so the hash does not depend on the
            // machine's byte order.
            for (int shift = 0; shift < 32; shift += 8) {
                hash ^= (row[x] >> shift) & 0xffu;
                hash *= 0x100000001b3ull;
            }
        }
    }
    // Room for the longest case: 20 characters for a 64-bit frame number, 11 for each size, 16 for
    // the hash, three separators and the closing zero make 62.
    char line[64];
    std::snprintf(line, sizeof line, "%ld %dx%d %016llx", frame, width, height, static_cast<unsigned long long>(hash));
    return line;
}

}  // namespace walk
