/*
 * D3DXCreateFontA makes a font for an existing device and hands it out through ppFont; the font
 * can then be asked for that device and for its description.
 */
#pragma once
// The one D3DX 9 service this program uses: a font object created for a device.

#include "platform/portable/include/d3d9_api.h"

typedef struct _D3DXFONT_DESCA {
    INT Height;
    UINT Width;
    UINT Weight;
    UINT MipLevels;
    BOOL Italic;
    BYTE CharSet;
    BYTE OutputPrecision;
    BYTE Quality;
    BYTE PitchAndFamily;
    // The array includes the terminating zero, so a name has at most LF_FACESIZE - 1 characters.
    CHAR FaceName[LF_FACESIZE];
} D3DXFONT_DESCA, *LPD3DXFONT_DESCA;

struct ID3DXFont : IUnknown {
    STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) PURE;
    STDMETHOD(GetDescA)(D3DXFONT_DESCA* pDesc) PURE;

protected:
    ~ID3DXFont() = default;
};
typedef ID3DXFont* LPD3DXFONT;

extern const IID IID_ID3DXFont;

HRESULT WINAPI D3DXCreateFontA(IDirect3DDevice9* pDevice, INT Height, UINT Width, UINT Weight, UINT MipLevels,
                               BOOL Italic, DWORD CharSet, DWORD OutputPrecision, DWORD Quality,
                               DWORD PitchAndFamily, LPCSTR pFaceName, ID3DXFont** ppFont);
