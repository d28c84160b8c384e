/*
 * Moves each rectangle from the painter's coordinates into the canvas's own by subtracting origin,
 * then passes it to the page's drawing functions.
 */
#include "platform/portable/drivers/web/paint_surface.h"

#include "platform/portable/drivers/web/page_bridge.h"

namespace portable::web {

void CanvasSurface::Fill(const RECT& area, std::uint32_t colour)
{
    raycast_page_fill(canvas, area.left - origin.x, area.top - origin.y, area.right - origin.x, area.bottom - origin.y,
                      colour);
}

bool CanvasSurface::Text(const RECT& area, std::string_view text, std::uint32_t colour, drivers::TextAlign align)
{
    // The length goes along because a string_view need not end in a zero byte.
    return raycast_page_text(canvas, area.left - origin.x, area.top - origin.y, area.right - origin.x,
                             area.bottom - origin.y, text.data(), static_cast<int>(text.size()), colour,
                             align == drivers::TextAlign::Centre ? 1 : 0) != 0;
}

}  // namespace portable::web
