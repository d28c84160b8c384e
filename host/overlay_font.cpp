#include "host/overlay_font.h"

#include "errors/error_reporting.h"

void OverlayFont::Create()
{
    // The negative height asks for character height, not cell height.
    if (FAILED(D3DXCreateFontA(graphics.device, -12, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET,
                               OUT_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial",
                               &font))) {
        font = nullptr;
        ShowError("Error Couldnt create font");
    }
    colour = 0xFFFF0000u;
}

void OverlayFont::Release()
{
    if (font != nullptr) {
        font->Release();
        font = nullptr;
    }
}
