// Records one of the golden walks: the whole program under the headless driver, a
// scripted user at chosen frames, and the walk recorder between the two, as it sits
// between the desktop and the program in raycast --record. Run once to make the walks in
// tests/walks/data (they are checked in and never re-made by the tests):
//   record-golden-walk SCENARIO FILE
// Scenarios:
//   settings-mouse    320x240 and Green picked by clicks in the open lists, Go! clicked;
//                     single presses, a mouse move and a wheel notch in the render window
//   settings-letters  the lists set with keys on their closed boxes (each focused by a
//                     click whose open list Escape closes): '3' picks 320x240, 'b' Blue,
//                     'g' Green and Up goes back to Red; then Go! and a few presses
//   held-keys         defaults (640x480, random colours); Up held with auto-repeats for
//                     a long walk, then Left held, Right and Down, many frames
//   focus-away        a few keys, the focus lost to another application and frames
//                     that are not drawn, the focus back, more keys

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/portable/drivers/headless/headless.h"
#include "platform/portable/drivers/walk/recording_file.h"
#include "platform/portable/drivers/walk/walk_driver.h"
#include "tools/program_script.h"

namespace {

using namespace program_script;

void Frames(long frames)
{
    headless::Play(headless::AfterFrames(frames));
}

void Press(UINT key, long framesAfter = 3)
{
    headless::Play(headless::KeyPress(key));
    Frames(framesAfter);
}

// Down, repeats one frame apart... as a keyboard repeats a held key, then up.
void Hold(UINT key, int repeats, long framesBetween)
{
    headless::Play(headless::KeyDown(key));
    for (int repeat = 0; repeat < repeats; ++repeat) {
        Frames(framesBetween);
        headless::Play(headless::KeyRepeat(key));
    }
    Frames(framesBetween);
    headless::Play(headless::KeyUp(key));
}

void FocusField(const RECT& field)
{
    ClickSettings(field);
    headless::Play(headless::KeyPress(VK_ESCAPE));
}

bool Script(std::string_view scenario)
{
    if (scenario == "settings-mouse") {
        headless::Play(headless::Activate(settingsTitle));
        PlaySettings(resolution320x240, colouringGreen);
        headless::Play(headless::Activate(renderTitle));
        Frames(5);
        for (const UINT key : {VK_UP, VK_UP, VK_LEFT, VK_UP, VK_RIGHT, VK_RIGHT, VK_UP, VK_DOWN}) Press(key);
        headless::Play(headless::MouseMove(renderTitle, 40, 30));
        Frames(2);
        headless::Play(headless::MouseMove(renderTitle, 90, 70));
        headless::Play(headless::Wheel(120));
        Frames(4);
        Press(VK_LEFT, 6);
    } else if (scenario == "settings-letters") {
        headless::Play(headless::Activate(settingsTitle));
        FocusField(resolutionField);
        headless::Play(headless::KeyPress('3'));
        FocusField(colourField);
        headless::Play(headless::KeyPress('B'));
        headless::Play(headless::KeyPress('G'));
        headless::Play(headless::KeyPress(VK_UP));
        ClickSettings(goButton);
        headless::Play(headless::Activate(renderTitle));
        Frames(4);
        for (const UINT key : {VK_RIGHT, VK_UP, VK_UP, VK_LEFT}) Press(key, 2);
        Frames(4);
    } else if (scenario == "held-keys") {
        headless::Play(headless::Activate(settingsTitle));
        ClickSettings(goButton);
        headless::Play(headless::Activate(renderTitle));
        Frames(3);
        Hold(VK_UP, 40, 2);
        Frames(5);
        Hold(VK_LEFT, 18, 3);
        Hold(VK_UP, 30, 1);
        Press(VK_RIGHT);
        Hold(VK_DOWN, 12, 2);
        Frames(10);
    } else if (scenario == "focus-away") {
        headless::Play(headless::Activate(settingsTitle));
        ChooseItem(resolutionField, resolution320x240);
        ClickSettings(goButton);
        headless::Play(headless::Activate(renderTitle));
        Frames(3);
        Press(VK_UP);
        Press(VK_RIGHT);
        headless::Play(headless::Deactivate());
        // Keys while another application has the focus reach no window of the demo.
        headless::Play(headless::KeyPress(VK_UP));
        headless::Play(headless::Activate(renderTitle));
        Frames(3);
        Press(VK_UP);
        headless::Play(headless::Deactivate());
        headless::Play(headless::Click(renderTitle, 20, 20));
        Frames(4);
        Press(VK_LEFT);
        Frames(3);
    } else {
        return false;
    }
    headless::Play(headless::Close(renderTitle));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: record-golden-walk SCENARIO FILE\n");
        return 2;
    }
    walk::RecordingFile file;
    if (std::string error = file.Open(argv[2]); !error.empty()) {
        std::fprintf(stderr, "record-golden-walk: %s\n", error.c_str());
        return 2;
    }
    if (!Script(argv[1])) {
        std::fprintf(stderr, "record-golden-walk: unknown scenario '%s'\n", argv[1]);
        return 2;
    }
    walk::Record(file);
    RunWinMain();
    walk::FinishRecording();
    if (!file.Problem().empty()) {
        std::fprintf(stderr, "record-golden-walk: %s\n", file.Problem().c_str());
        return 1;
    }
    return 0;
}
