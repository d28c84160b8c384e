#pragma once
// A window's canvas on the page as the controls' painter sees it: rectangles and texts
// drawn by the page's canvas context.

#include <cstdint>
#include <string_view>

#include "platform/portable/drivers/control_painter.h"

namespace portable::web {

class CanvasSurface final : public drivers::PaintSurface {
public:
    // Paints into the canvas of the page's window pageWindow.
    explicit CanvasSurface(std::int32_t pageWindow) : window(pageWindow) {}

    void Fill(const RECT& area, std::uint32_t colour) override;
    bool Text(const RECT& area, std::string_view text, std::uint32_t colour, drivers::TextAlign align) override;

private:
    std::int32_t window;
};

}  // namespace portable::web
