// The D3DX font: created for a device and described; nothing here draws text.

#include <cstring>

#include "platform/portable/d3d9/d3d9_private.h"
#include "platform/portable/layer.h"

namespace portable {

namespace {

class Font final : public ID3DXFont {
public:
    Font(Device& device, const D3DXFONT_DESCA& description) : device_(device), description_(description)
    {
        device_.Grab();
        Report("ID3DXFont", ObjectEvent::Created, 1);
    }

    ~Font()
    {
        Report("ID3DXFont", ObjectEvent::Destroyed, 0);
        device_.Drop();
    }

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override
    {
        ProgramCall entry("ID3DXFont::QueryInterface");
        entry.Record();
        if (ppvObject == nullptr) return E_POINTER;
        *ppvObject = nullptr;
        if (!(riid == IID_IUnknown) && !(riid == IID_ID3DXFont)) return E_NOINTERFACE;
        AddRef();
        *ppvObject = this;
        return S_OK;
    }

    ULONG STDMETHODCALLTYPE AddRef() override
    {
        ProgramCall entry("ID3DXFont::AddRef");
        entry.Record();
        ++references_;
        Report("ID3DXFont", ObjectEvent::AddRef, references_);
        return references_;
    }

    ULONG STDMETHODCALLTYPE Release() override
    {
        ProgramCall entry("ID3DXFont::Release");
        entry.Record();
        if (references_ == 0) Fatal("ID3DXFont reference count below zero");
        const ULONG count = --references_;
        Report("ID3DXFont", ObjectEvent::Release, count);
        if (count == 0) delete this;
        return count;
    }

    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** ppDevice) override
    {
        ProgramCall entry("ID3DXFont::GetDevice");
        entry.Record();
        if (ppDevice == nullptr) return D3DERR_INVALIDCALL;
        device_.AddRef();
        *ppDevice = &device_;
        return D3D_OK;
    }

    HRESULT STDMETHODCALLTYPE GetDescA(D3DXFONT_DESCA* pDesc) override
    {
        ProgramCall entry("ID3DXFont::GetDescA");
        entry.Record();
        if (pDesc == nullptr) return D3DERR_INVALIDCALL;
        *pDesc = description_;
        return D3D_OK;
    }

private:
    Device& device_;
    D3DXFONT_DESCA description_;
    ULONG references_ = 1;
};

}  // namespace

}  // namespace portable

using namespace portable;

HRESULT WINAPI D3DXCreateFontA(IDirect3DDevice9* pDevice, INT Height, UINT Width, UINT Weight, UINT MipLevels,
                               BOOL Italic, DWORD CharSet, DWORD OutputPrecision, DWORD Quality,
                               DWORD PitchAndFamily, LPCSTR pFaceName, ID3DXFont** ppFont)
{
    ProgramCall entry("D3DXCreateFontA");
    if (dynamic_cast<Device*>(pDevice) != nullptr) {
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
    if (ppFont != nullptr) *ppFont = nullptr;
    if (ShouldFail("D3DXCreateFontA")) return E_OUTOFMEMORY;
    auto* device = dynamic_cast<Device*>(pDevice);
    if (device == nullptr || ppFont == nullptr) return D3DERR_INVALIDCALL;
    D3DXFONT_DESCA description{};
    description.Height = Height;
    description.Width = Width;
    description.Weight = Weight;
    description.MipLevels = MipLevels;
    description.Italic = Italic;
    description.CharSet = static_cast<BYTE>(CharSet);
    description.OutputPrecision = static_cast<BYTE>(OutputPrecision);
    description.Quality = static_cast<BYTE>(Quality);
    description.PitchAndFamily = static_cast<BYTE>(PitchAndFamily);
    if (pFaceName != nullptr) {
        // At most LF_FACESIZE - 1 characters, always terminated.
        const std::size_t length = strnlen(pFaceName, LF_FACESIZE - 1);
        std::memcpy(description.FaceName, pFaceName, length);
        description.FaceName[length] = '\0';
    }
    *ppFont = new Font(*device, description);
    return D3D_OK;
}
