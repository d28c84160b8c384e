// The D3DX font: created for a device and described; nothing here draws text.

#include <cstring>

#include "platform/portable/com.h"
#include "platform/portable/diagnostics.h"
#include "platform/portable/user32/program_calls.h"

// Creates ID3DXFont objects that remember how they were made and can report it. D3DXCreateFontA
// records the call, checks the device and the out pointer, and packs its arguments into a
// D3DXFONT_DESCA that the new Font keeps. GetDescA copies that description back, and GetDevice
// hands out the device the font was created for. Each of these entries works inside Guarded, so a
// failed allocation comes back as E_OUTOFMEMORY instead of leaving the call as an exception.
const IID IID_ID3DXFont = {0xd79dbb70, 0x5f21, 0x4d36, {0xbb, 0xc2, 0xff, 0x52, 0x5c, 0x21, 0x3c, 0xdc}};

namespace portable::d3dx9 {

namespace {

class Font final : public ComObject<ID3DXFont> {
public:
    Font(ComObject<IDirect3DDevice9>& fontDevice, const D3DXFONT_DESCA& fontDescription)
        : ComObject("ID3DXFont", IID_ID3DXFont, Lifetime::Counted, &fontDevice),
          device(fontDevice),
          description(fontDescription)
    {
    }

    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** ppDevice) override
    {
        return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
            ProgramCall entry("ID3DXFont::GetDevice");
            entry.Record();
            if (ppDevice == nullptr) {
                return D3DERR_INVALIDCALL;
            }
            // The added reference belongs to the caller, who has to Release it, as COM asks of
            // every interface pointer handed out.
            device.AddRef();
            *ppDevice = &device;
            return D3D_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE GetDescA(D3DXFONT_DESCA* pDesc) override
    {
        return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
            ProgramCall entry("ID3DXFont::GetDescA");
            entry.Record();
            if (pDesc == nullptr) {
                return D3DERR_INVALIDCALL;
            }
            *pDesc = description;
            return D3D_OK;
        });
    }

private:
    ComObject<IDirect3DDevice9>& device;
    D3DXFONT_DESCA description;
};

// The layer's own device behind the interface, or null for anything else.
ComObject<IDirect3DDevice9>* LayerDevice(IDirect3DDevice9* device)
{
    // The cast also yields null for a null pointer, so one test by the caller covers both a
    // missing and a foreign device.
    return dynamic_cast<ComObject<IDirect3DDevice9>*>(device);
}

}  // namespace

}  // namespace portable::d3dx9

using namespace portable;
using namespace portable::d3dx9;

HRESULT WINAPI D3DXCreateFontA(IDirect3DDevice9* pDevice, INT Height, UINT Width, UINT Weight, UINT MipLevels,
                               BOOL Italic, DWORD CharSet, DWORD OutputPrecision, DWORD Quality,
                               DWORD PitchAndFamily, LPCSTR pFaceName, ID3DXFont** ppFont)
{
    return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
        ProgramCall entry("D3DXCreateFontA");
        if (LayerDevice(pDevice) != nullptr) {
            entry.Symbol("device", "IDirect3DDevice9");
        } else {
            entry.Handle("device", pDevice);
        }
        entry.Number("height", Height)
            .Number("width", Width)
            .Number("weight", Weight)
            .Number("mipLevels", MipLevels)
            .Number("italic", Italic)
            .Number("charSet", CharSet)
            .Number("outputPrecision", OutputPrecision)
            .Number("quality", Quality)
            .Hex("pitchAndFamily", PitchAndFamily)
            .Text("faceName", pFaceName)
            .Record();
        // Cleared before anything can fail, so on every failure below the caller finds null
        // instead of a stale pointer. A null ppFont is let through here and refused further down.
        if (ppFont != nullptr) {
            *ppFont = nullptr;
        }
        // Asked before the arguments are checked, so a requested failure takes precedence over
        // D3DERR_INVALIDCALL.
        if (ShouldFail("D3DXCreateFontA")) {
            return E_OUTOFMEMORY;
        }
        ComObject<IDirect3DDevice9>* device = LayerDevice(pDevice);
        if (device == nullptr || ppFont == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        // The braces zero the whole structure, so FaceName stays an empty string when pFaceName is
        // null.
        D3DXFONT_DESCA description{};
        description.Height = Height;
        description.Width = Width;
        description.Weight = Weight;
        description.MipLevels = MipLevels;
        description.Italic = Italic;
        // These four fields are single bytes in the description, so only the low eight bits of
        // each DWORD survive: 0x122 would be kept as 0x22.
        description.CharSet = static_cast<BYTE>(CharSet);
        description.OutputPrecision = static_cast<BYTE>(OutputPrecision);
        description.Quality = static_cast<BYTE>(Quality);
        description.PitchAndFamily = static_cast<BYTE>(PitchAndFamily);
        if (pFaceName != nullptr) {
            // At most LF_FACESIZE - 1 characters, always terminated.
            const std::size_t length = strnlen(pFaceName, LF_FACESIZE - 1);
            // With LF_FACESIZE at 32, a name of 40 characters gives length 31: indexes 0 to 30 are
            // copied and the terminator takes index 31, the last one.
            std::memcpy(description.FaceName, pFaceName, length);
            description.FaceName[length] = '\0';
        }
        *ppFont = new Font(*device, description);
        return D3D_OK;
    });
}
