// DirectInput 8 keyboard and mouse: creation, acquisition with the foreground, states.

#include <cstring>
#include <gtest/gtest.h>

#include "tests/platform/platform_test_support.h"

using namespace platform_test;

namespace {

// Every test starts with a live DirectInput object on top of the base fixture's window and opens
// the devices it needs. The two device pointers also tell TearDown what is left to give up, so a
// test that releases an object itself must set its pointer back to null.
class DirectInput : public RenderWindowTest {
protected:
    void SetUp() override
    {
        RenderWindowTest::SetUp();
        // A fatal failure here skips the test body, but TearDown still runs; that is why it checks
        // the pointers for null.
        ASSERT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), 0x0800, IID_IDirectInput8A,
                                     reinterpret_cast<void**>(&input), nullptr),
                  DI_OK);
    }

    void TearDown() override
    {
        // The devices go before the DirectInput object because each holds a reference to it. In
        // the other order the count checked below could not reach zero. Unacquire on a device that
        // is not acquired does no harm: it returns DI_NOEFFECT.
        for (IDirectInputDevice8* device : {keyboard, mouse}) {
            if (device != nullptr) {
                device->Unacquire();
                device->Release();
            }
        }
        if (input != nullptr) {
            // A count of zero shows that the test left no device or extra reference behind.
            EXPECT_EQ(input->Release(), 0u);
        }
        RenderWindowTest::TearDown();
    }

    // Leaves the keyboard ready but not acquired, so that the test decides when the acquisition
    // happens and can look at the states before it.
    void OpenKeyboard()
    {
        ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
        ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
        ASSERT_EQ(keyboard->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    }

    void OpenMouse()
    {
        ASSERT_EQ(input->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
        ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
        ASSERT_EQ(mouse->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY), DI_OK);
    }

    IDirectInput8* input = nullptr;
    IDirectInputDevice8* keyboard = nullptr;
    IDirectInputDevice8* mouse = nullptr;
};

}  // namespace

TEST_F(DirectInput, CreationChecksItsArguments)
{
    // The first row is a valid call, and each later row changes one argument of it, so a refusal
    // can be put down to that argument.
    struct Case {
        const char* what;
        HINSTANCE instance;
        DWORD version;
        const IID* iid;
        IUnknown* outer;
        HRESULT result;
    };
    const HINSTANCE module = GetModuleHandleA(nullptr);
    const Case cases[] = {
        {"the program's call", module, 0x0800, &IID_IDirectInput8A, nullptr, DI_OK},
        {"an older version", module, 0x0700, &IID_IDirectInput8A, nullptr, DIERR_OLDDIRECTINPUTVERSION},
        {"a newer version", module, 0x0900, &IID_IDirectInput8A, nullptr, DIERR_BETADIRECTINPUTVERSION},
        {"another interface", module, 0x0800, &IID_IDirect3D9, nullptr, DIERR_NOINTERFACE},
        {"no instance", nullptr, 0x0800, &IID_IDirectInput8A, nullptr, DIERR_INVALIDPARAM},
        {"aggregation", module, 0x0800, &IID_IDirectInput8A, input, DIERR_NOAGGREGATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as a non-null junk value, so that the null expected after a refusal must have
        // been written by the call itself.
        void* made = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(DirectInput8Create(c.instance, c.version, *c.iid, &made, c.outer), c.result);
        if (SUCCEEDED(c.result)) {
            ASSERT_NE(made, nullptr);
            // A new object has a single reference, so its first Release already reports zero.
            EXPECT_EQ(static_cast<IDirectInput8*>(made)->Release(), 0u);
        } else {
            EXPECT_EQ(made, nullptr);
        }
    }
    IDirectInputDevice8* device = reinterpret_cast<IDirectInputDevice8*>(0x1);
    // A well-formed GUID that names no input device. The junk pointer must come back null here
    // too.
    EXPECT_EQ(input->CreateDevice(IID_IDirect3D9, &device, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(device, nullptr);
}

TEST_F(DirectInput, KeyboardReportsKeysDownByScanCode)
{
    OpenKeyboard();
    BYTE keys[256];
    // Without an acquisition neither reading nor polling is allowed, although the format and level
    // are already set.
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Poll(), DIERR_NOTACQUIRED);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    // DI_NOEFFECT is a success code: a second Acquire changes nothing, and a keyboard needs no
    // polling to be read.
    EXPECT_EQ(keyboard->Acquire(), DI_NOEFFECT);
    EXPECT_EQ(keyboard->Poll(), DI_NOEFFECT);
    // The script speaks in virtual keys while the state is indexed by DIK scan codes, so this also
    // covers the translation from one to the other.
    headless::Play({headless::KeyDown(VK_LEFT), headless::KeyDown('A')});
    Pump();
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    for (int i = 0; i < 256; ++i) {
        // The whole array is compared, not just the two keys, so a key reported at a wrong index
        // fails as well. A key that is down has the value 0x80.
        const bool down = i == DIK_LEFT || i == DIK_A;
        EXPECT_EQ(keys[i], down ? 0x80 : 0) << "key " << i;
    }
    headless::Play(headless::KeyUp(VK_LEFT));
    Pump();
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[DIK_LEFT], 0);
    EXPECT_EQ(keys[DIK_A], 0x80);
    headless::Play(headless::KeyUp('A'));
    Pump();
}

TEST_F(DirectInput, ForegroundDevicesLoseTheirAcquisitionWithTheFocus)
{
    OpenKeyboard();
    OpenMouse();
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    // Both devices were acquired at the foreground level, so losing the activation takes both away
    // at once.
    headless::Play(headless::Deactivate());
    Pump();
    BYTE keys[256];
    DIMOUSESTATE state;
    // The loss is reported once: the first read returns DIERR_INPUTLOST, the next one finds a
    // device that is simply not acquired. Each device keeps this for itself, so the mouse still
    // has its own first report to give.
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(mouse->GetDeviceState(sizeof state, &state), DIERR_INPUTLOST);
    // A foreground device cannot be acquired while its window is inactive; the same call works
    // once the window is active again.
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
    headless::Play(headless::Activate("Render"));
    Pump();
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    // A background device does not care.
    ASSERT_EQ(mouse->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
    // The mouse was lost above and not acquired again, which is why its level could be changed
    // just before this. An acquired device would have refused.
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    headless::Play(headless::Deactivate());
    Pump();
    EXPECT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    // The keyboard is still a foreground device and loses its acquisition to the same event, which
    // proves that the deactivation did arrive.
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_INPUTLOST);
}

TEST_F(DirectInput, MouseReportsMotionSinceTheLastReadAndItsButtons)
{
    OpenMouse();
    headless::Play(headless::MouseMotion(100, 100));  // before the acquisition: not counted
    Pump();
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    // MouseMove goes to a point, so the distance it adds depends on where the cursor starts. That
    // start is taken here, after the earlier motion has been pumped.
    const POINT cursorBefore = headless::Cursor();  // the window is at the screen's origin
    headless::Play({headless::MouseMotion(5, -3), headless::MouseMove("Render", 10, 20), headless::Wheel(120),
                    headless::MouseDown("Render", 10, 20, 1)});
    Pump();
    DIMOUSESTATE state;
    // Filled with a pattern, so that a field the read does not write shows up as a wrong value
    // instead of a lucky zero.
    std::memset(&state, 0x55, sizeof state);
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    // The relative motion and the way from the old cursor position to the target add up. With the
    // cursor at 0, 0 before, x is 5 + 10 = 15 and y is -3 + 20 = 17. The relative motion does not
    // shift the start of the second move.
    EXPECT_EQ(state.lX, 5 + 10 - cursorBefore.x);
    EXPECT_EQ(state.lY, -3 + 20 - cursorBefore.y);
    EXPECT_EQ(state.lZ, 120);
    EXPECT_EQ(state.rgbButtons[0], 0);
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    // A read takes the motion and wheel counts with it, so a second read without new events gives
    // zeros. Buttons are states rather than counts and stay.
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.lZ, 0);
    EXPECT_EQ(state.rgbButtons[1], 0x80);  // still held
    POINT cursor{};
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, 10);
    EXPECT_EQ(cursor.y, 20);
    headless::Play(headless::MouseUp("Render", 10, 20, 1));
    Pump();
}

TEST_F(DirectInput, FormatAndLevelRules)
{
    // Opened step by step instead of with OpenMouse, since the states between the steps are what
    // is tested.
    ASSERT_EQ(input->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
    EXPECT_EQ(mouse->Acquire(), DIERR_INVALIDPARAM);  // no data format yet
    EXPECT_EQ(mouse->SetDataFormat(&c_dfDIKeyboard), DIERR_INVALIDPARAM);
    ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
    // A level must name exactly one of exclusive and nonexclusive: here neither is given, in the
    // next call both are.
    EXPECT_EQ(mouse->SetCooperativeLevel(window, DISCL_FOREGROUND), DIERR_INVALIDPARAM);
    EXPECT_EQ(mouse->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND),
              DIERR_INVALIDPARAM);
    EXPECT_EQ(mouse->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), E_HANDLE);
    ASSERT_EQ(mouse->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    // An acquired device keeps its format and level fixed; even setting the same format again is
    // refused.
    EXPECT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DIERR_ACQUIRED);
    EXPECT_EQ(mouse->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DIERR_ACQUIRED);
    EXPECT_EQ(mouse->Unacquire(), DI_OK);
    EXPECT_EQ(mouse->Unacquire(), DI_NOEFFECT);
    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
    // These flags are well formed, one from each pair, so the answer is not DIERR_INVALIDPARAM: it
    // is the combination that the keyboard does not support.
    EXPECT_EQ(keyboard->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_BACKGROUND), DIERR_UNSUPPORTED);
}

TEST_F(DirectInput, DevicesHoldTheirDirectInputObject)
{
    OpenKeyboard();
    // The three references are the fixture's own, the one held by the keyboard, and the one just
    // added.
    EXPECT_EQ(input->AddRef(), 3u);
    EXPECT_EQ(input->Release(), 2u);
    // The event log already holds earlier entries, so the events below are looked up relative to
    // its length at this point.
    const std::size_t start = headless::ObjectEvents().size();
    EXPECT_EQ(input->Release(), 1u);  // the keyboard still holds it
    // The test has given up its reference, so TearDown must not release it a second time. The same
    // goes for the keyboard below.
    input = nullptr;
    EXPECT_EQ(keyboard->Release(), 0u);
    keyboard = nullptr;
    const auto& events = headless::ObjectEvents();
    // The order shows who kept whom alive: the input object is released first but destroyed last,
    // after the keyboard is gone. The reference the keyboard gives back adds no Release event of
    // its own, which is why there are four events and not five.
    ASSERT_EQ(events.size() - start, 4u);
    EXPECT_EQ(events[start + 0].object, "IDirectInput8");
    EXPECT_EQ(events[start + 0].event, portable::ObjectEvent::Release);
    EXPECT_EQ(events[start + 1].object, "IDirectInputDevice8.keyboard");
    EXPECT_EQ(events[start + 1].event, portable::ObjectEvent::Release);
    EXPECT_EQ(events[start + 2].object, "IDirectInputDevice8.keyboard");
    EXPECT_EQ(events[start + 2].event, portable::ObjectEvent::Destroyed);
    EXPECT_EQ(events[start + 3].object, "IDirectInput8");
    EXPECT_EQ(events[start + 3].event, portable::ObjectEvent::Destroyed);
}
