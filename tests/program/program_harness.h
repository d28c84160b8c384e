#pragma once
// Helpers for running the whole program under the headless driver. The program's
// singletons live for the whole process, so every scenario runs in a child process of its
// own (InFreshProcess) and starts from the state static initialisation left.

#include <unistd.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/settings_window.h"
#include "core/memory_surface.h"
#include "core/raycaster.h"
#include "errors/error_reporting.h"
#include "host/host_and_world.h"
#include "platform/portable/drivers/headless/headless.h"
#include "platform/services.h"
#include "tools/program_script.h"

namespace program_test {

// The scripted user: the settings window's controls, clicks, keys and WinMain.
using namespace program_script;

// How long one scenario may take. A loop that never ends (one that spins instead of
// waiting, or waits for a message that cannot come) ends the child at the deadline, a
// failure that names itself, rather than the whole suite at the runner's.
inline constexpr unsigned kScenarioDeadlineSeconds = 60;

// Runs body in a child process. The child collects its failed expectations and writes them
// to stderr, which the parent shows when the child exits nonzero.
inline void InFreshProcess(const std::function<void()>& body)
{
    EXPECT_EXIT(
        {
            alarm(kScenarioDeadlineSeconds);
            ::testing::TestPartResultArray failures;
            {
                ::testing::ScopedFakeTestPartResultReporter reporter(
                    ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
                body();
            }
            for (int i = 0; i < failures.size(); ++i) {
                const ::testing::TestPartResult& failure = failures.GetTestPartResult(i);
                std::fprintf(stderr, "%s:%d: %s\n", failure.file_name() ? failure.file_name() : "?",
                             failure.line_number(), failure.message());
            }
            std::fflush(stderr);
            std::_Exit(failures.size() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

struct Box {
    std::string text;
    std::string caption;
    UINT style;
};

inline std::vector<Box> RecordedBoxes()
{
    std::vector<Box> boxes;
    for (const headless::MessageBoxRecord& record : headless::MessageBoxes()) {
        boxes.push_back({record.text, record.caption, record.style});
    }
    return boxes;
}

inline bool operator==(const Box& a, const Box& b)
{
    return a.text == b.text && a.caption == b.caption && a.style == b.style;
}

inline void PrintTo(const Box& box, std::ostream* out)
{
    *out << "{\"" << testing::PrintToString(box.text) << "\", \"" << box.caption << "\", 0x" << std::hex << box.style
         << std::dec << "}";
}

// The objects with this event so far, in order.
inline std::vector<std::string> ObjectsWith(portable::ObjectEvent event)
{
    std::vector<std::string> objects;
    for (const headless::ObjectRecord& record : headless::ObjectEvents()) {
        if (record.event == event) {
            objects.push_back(record.object);
        }
    }
    return objects;
}

inline std::vector<std::string> DestroyedObjects()
{
    return ObjectsWith(portable::ObjectEvent::Destroyed);
}

// The program's own Release calls, in order (objects also hold references on each other,
// so the order of destruction alone does not show the order of release).
inline std::vector<std::string> ReleasedObjects()
{
    return ObjectsWith(portable::ObjectEvent::Release);
}

inline int CountEvents(const std::string& object, portable::ObjectEvent event)
{
    int count = 0;
    for (const headless::ObjectRecord& record : headless::ObjectEvents()) {
        count += record.object == object && record.event == event ? 1 : 0;
    }
    return count;
}

// What the core alone draws for a solid colouring after these keys (no generator draws).
// What the settings window handed the demo: the screen size and the colouring
// (noiseColours 1: walls in random colours, 0: in one colour).
struct TakenSettings {
    int width;
    int height;
    int noiseColours;
    bool operator==(const TakenSettings&) const = default;
};

inline TakenSettings Taken()
{
    return {screenWidth, screenHeight, raycaster.noiseColours};
}

inline void PrintTo(const TakenSettings& settings, std::ostream* out)
{
    *out << settings.width << "x" << settings.height << ", noiseColours " << settings.noiseColours;
}

inline std::vector<std::uint32_t> CoreSolidFrame(int width, int height, std::uint32_t colour, const std::string& keys)
{
    RandomGenerator random;
    auto world = std::make_unique<Raycaster>(random);
    world->noiseColours = 0;
    world->solidColour = colour;
    for (const char letter : keys) {
        world->Move(letter == 'U' ? Raycaster::moveForward
                    : letter == 'D' ? Raycaster::moveBackward
                    : letter == 'L' ? Raycaster::turnLeft
                                    : Raycaster::turnRight);
    }
    world->CastFrame();
    MemorySurface surface(width, height, width * 4);
    world->DrawToBackBuffer(surface, width, height, random);
    return surface.storage;
}

}  // namespace program_test
