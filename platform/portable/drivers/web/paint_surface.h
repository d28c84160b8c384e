#pragma once
// A window's canvas on the page as the controls' painter sees it: rectangles and texts
// drawn by the page's canvas context.

#include <cstdint>
#include <string_view>

#include "platform/portable/drivers/control_painter.h"

namespace portable::web {

class CanvasSurface final : public drivers::PaintSurface {
public:
    // Paints into the canvas of the page's window or pop-up pageCanvas, whose (0, 0) lies at
    // origin in the painter's coordinates (a pop-up's place in its owner).
    explicit CanvasSurface(std::int32_t pageCanvas, POINT canvasOrigin = POINT{0, 0})
        : canvas(pageCanvas), origin(canvasOrigin)
    {
    }

    void Fill(const RECT& area, std::uint32_t colour) override;
    bool Text(const RECT& area, std::string_view text, std::uint32_t colour, drivers::TextAlign align) override;

private:
    std::int32_t canvas;
    POINT origin;
};

}  // namespace portable::web
