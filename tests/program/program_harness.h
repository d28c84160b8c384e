#pragma once
// Helpers for running the whole program under the headless driver. The program's
// singletons live for the whole process, so every scenario runs in a child process of its
// own (InFreshProcess) and starts from the state static initialisation left.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/settings_window.h"
#include "app/error_reporting.h"
#include "core/memory_surface.h"
#include "core/raycaster.h"
#include "host/host_and_world.h"
#include "platform/portable/controls.h"
#include "platform/portable/headless/headless.h"
#include "platform/services.h"

namespace program_test {

inline constexpr const char* settingsTitle = "Raycast Demo";
inline constexpr const char* renderTitle = "Zorble_Ray";

inline constexpr RECT resolutionField = portable::controls::ComboFieldRect(10, 10, 200);
inline constexpr RECT colourField = portable::controls::ComboFieldRect(10, 40, 200);
inline constexpr RECT goButton{100, 80, 200, 105};
inline constexpr RECT cancelButton{205, 80, 305, 105};

inline void ClickSettings(const RECT& area)
{
    const POINT centre = portable::controls::Centre(area);
    headless::Play(headless::Click(settingsTitle, centre.x, centre.y));
}

// Opens a list with a click and clicks one of its items.
inline void ChooseItem(const RECT& field, int item)
{
    ClickSettings(field);
    ClickSettings(portable::controls::ComboItemRect(field, item));
}

inline void PlayKeysBetweenFrames(const std::string& keys)
{
    for (const char letter : keys) {
        headless::Play(headless::AfterFrames(1));
        const UINT key = letter == 'U' ? VK_UP : letter == 'D' ? VK_DOWN : letter == 'L' ? VK_LEFT : VK_RIGHT;
        headless::Play(headless::KeyPress(key));
    }
}

// Frames, then the render window's close box.
inline void PlayFramesThenClose(long frames)
{
    headless::Play(headless::AfterFrames(frames));
    headless::Play(headless::Close(renderTitle));
}

inline int RunWinMain()
{
    char commandLine[] = "";
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
}

// Runs body in a child process. The child collects its failed expectations and writes them
// to stderr, which the parent shows when the child exits nonzero.
inline void InFreshProcess(const std::function<void()>& body)
{
    EXPECT_EXIT(
        {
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
