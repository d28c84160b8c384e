// e2e-driver-probe OUT-DIR
//
// The sdl display driver on its own, under a host that prints every report: two windows,
// "Driver Probe A" (200x100 at 10,20) showing a 200x100 test pattern presented with a
// wide pitch, and "Driver Probe B" (160x120 at 300,20) showing an 80x60 pattern that the
// driver must scale to the window. The patterns as they must appear are written to
// OUT-DIR/a-expected.ppm and OUT-DIR/b-expected.ppm before "ready" is printed.
//
// Printed lines, one per report:
//   key down|up VK SCAN EXTENDED REPEAT     (hexadecimal codes, flags 0 or 1)
//   button A|B INDEX down|up X Y
//   wheel DELTA
//   focus A|B gained|lost
//   close A|B                               (the window is then destroyed)
//   cursor X Y                              (printed when C goes down: CursorPosition())
// The probe ends with status 0 once both windows have been closed.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/portable/drivers/display_driver.h"

namespace {

struct ProbeWindow {
    HWND handle;
    const char* name;
    const char* title;
    int x, y, width, height;
    int frameWidth, frameHeight;
    bool open = false;
};

ProbeWindow probeWindows[] = {
    {reinterpret_cast<HWND>(std::uintptr_t{0x1001}), "A", "Driver Probe A", 10, 20, 200, 100, 200, 100},
    {reinterpret_cast<HWND>(std::uintptr_t{0x1002}), "B", "Driver Probe B", 300, 20, 160, 120, 80, 60},
};

ProbeWindow* Lookup(HWND handle)
{
    for (ProbeWindow& window : probeWindows) {
        if (window.handle == handle && window.open) {
            return &window;
        }
    }
    return nullptr;
}

const char* NameOf(HWND handle)
{
    const ProbeWindow* window = Lookup(handle);
    return window != nullptr ? window->name : "?";
}

void Line(const std::string& text)
{
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string Hex(UINT value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

class PrintingHost final : public portable::DriverHost {
public:
    explicit PrintingHost(portable::DisplayDriver& displayDriver) : driver(displayDriver) {}

    void KeyEvent(bool down, UINT virtualKey, UINT scanCode, bool extended, bool repeat) override
    {
        Line(std::string("key ") + (down ? "down " : "up ") + Hex(virtualKey) + " " + Hex(scanCode) + " " +
             (extended ? "1" : "0") + " " + (repeat ? "1" : "0"));
        if (down && virtualKey == 'C') {
            const POINT cursor = driver.CursorPosition();
            Line("cursor " + std::to_string(cursor.x) + " " + std::to_string(cursor.y));
        }
    }
    void MouseMove(HWND, int, int, int, int) override {}
    void MouseMotion(int, int) override {}
    void MouseButton(HWND window, int button, bool down, int x, int y) override
    {
        Line(std::string("button ") + NameOf(window) + " " + std::to_string(button) + (down ? " down " : " up ") +
             std::to_string(x) + " " + std::to_string(y));
    }
    void MouseWheel(int delta) override { Line("wheel " + std::to_string(delta)); }
    void CloseRequest(HWND window) override
    {
        ProbeWindow* closing = Lookup(window);
        Line(std::string("close ") + NameOf(window));
        if (closing != nullptr) {
            driver.DestroyNativeWindow(closing->handle);
            closing->open = false;
        }
    }
    void FocusChange(HWND window, bool gained) override
    {
        Line(std::string("focus ") + NameOf(window) + (gained ? " gained" : " lost"));
    }
    void MovedOrMinimised(HWND window) override { Line(std::string("moved ") + NameOf(window)); }

    std::string_view WindowTitle(HWND window) const override
    {
        const ProbeWindow* found = Lookup(window);
        return found != nullptr ? found->title : "";
    }
    std::string_view WindowClass(HWND window) const override
    {
        return Lookup(window) != nullptr ? "DriverProbe" : "";
    }
    HWND FindTopLevelWindow(std::string_view title) const override
    {
        for (const ProbeWindow& window : probeWindows) {
            if (window.open && title == window.title) {
                return window.handle;
            }
        }
        return nullptr;
    }
    int ControlCount(HWND) const override { return 0; }
    bool GetControl(HWND, int, portable::ControlView&) const override { return false; }

private:
    portable::DisplayDriver& driver;
};

// Colours that change along both axes, in every channel, with an alpha byte that must be
// ignored.
std::uint32_t Pattern(int x, int y)
{
    const auto red = static_cast<std::uint32_t>((x * 5 + y) & 0xFF);
    const auto green = static_cast<std::uint32_t>((y * 7 + x * 3) & 0xFF);
    const auto blue = static_cast<std::uint32_t>((x ^ y) * 9 & 0xFF);
    const auto alpha = static_cast<std::uint32_t>((x * 31 + y * 17) & 0xFF);
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

bool WriteExpected(const std::string& path, const ProbeWindow& window)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    std::fprintf(file, "P6\n%d %d\n255\n", window.width, window.height);
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            // Nearest neighbour: the frame pixel whose area covers this window pixel.
            const std::uint32_t colour = Pattern(x * window.frameWidth / window.width, y * window.frameHeight / window.height);
            const unsigned char rgb[3] = {static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 8),
                                          static_cast<unsigned char>(colour)};
            std::fwrite(rgb, 1, 3, file);
        }
    }
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: e2e-driver-probe OUT-DIR\n", stderr);
        return 2;
    }
    portable::DisplayDriver& driver = portable::GetDisplayDriver();
    PrintingHost host(driver);
    driver.Attach(host);

    for (ProbeWindow& window : probeWindows) {
        if (!driver.CreateNativeWindow(window.handle, window.title, window.x, window.y, window.width, window.height)) {
            std::fprintf(stderr, "e2e-driver-probe: the driver refused window %s\n", window.name);
            return 1;
        }
        window.open = true;
        if (!WriteExpected(std::string(argv[1]) + "/" + (window.name[0] == 'A' ? "a" : "b") + "-expected.ppm", window)) {
            std::fprintf(stderr, "e2e-driver-probe: cannot write into %s\n", argv[1]);
            return 2;
        }
        driver.ShowNativeWindow(window.handle, true);
        // Three spare words per row: the driver must follow the pitch, not the width.
        const int pitchWords = window.frameWidth + 3;
        std::vector<std::uint32_t> frame(static_cast<std::size_t>(pitchWords) * window.frameHeight, 0xDEADBEEF);
        for (int y = 0; y < window.frameHeight; ++y) {
            for (int x = 0; x < window.frameWidth; ++x) {
                frame[static_cast<std::size_t>(y) * pitchWords + x] = Pattern(x, y);
            }
        }
        driver.Present(window.handle, frame.data(), pitchWords * 4, window.frameWidth, window.frameHeight);
    }
    Line("ready");

    for (;;) {
        bool anyOpen = false;
        for (const ProbeWindow& window : probeWindows) {
            anyOpen = anyOpen || window.open;
        }
        if (!anyOpen) {
            return 0;
        }
        if (!driver.PollEvent() && !driver.WaitEvent("e2e-driver-probe")) {
            driver.BackOff(100);
        }
    }
}
