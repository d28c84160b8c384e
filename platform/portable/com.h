#pragma once
// One reference-counted base for every interface object of the layer (Direct3D, D3DX,
// DirectInput): QueryInterface, AddRef and Release as the program calls them, recorded and
// reported to the driver, and the references the layer's objects hold on each other,
// counted but not reported.

#include <string>

#include "platform/services.h"

namespace portable {

class ReferenceCounted {
public:
    ReferenceCounted(const ReferenceCounted&) = delete;
    ReferenceCounted& operator=(const ReferenceCounted&) = delete;

    // A reference one of the layer's objects holds on this one (a device on the Direct3D
    // object that made it, a font on its device).
    void Hold();
    void Drop();

protected:
    enum class Lifetime {
        // Made with the program's one reference; destroyed when the last reference goes.
        Counted,
        // Made and destroyed by its maker (the back buffer by its device), starting with no
        // reference; while the program holds it, it holds its maker.
        Owned,
    };

    // objectName names the object in records and reports ("IDirect3DDevice9",
    // "IDirectInputDevice8.mouse"), and stays valid for the object's life. objectMaker, when
    // not null, is the object that made this one: held for this one's whole life (Counted)
    // or while the program holds this one (Owned).
    ReferenceCounted(const char* objectName, Lifetime objectLifetime, ReferenceCounted* objectMaker);
    virtual ~ReferenceCounted();

    const char* Object() const { return object; }

    // The IUnknown methods; self is the object as the interface own.
    HRESULT Query(REFIID wanted, const IID& own, void* self, void** out);
    ULONG ProgramAddRef();
    ULONG ProgramRelease();

private:
    const char* object;
    // "IDirect3D9::QueryInterface" and so on, for the call records.
    std::string queryCall;
    std::string addRefCall;
    std::string releaseCall;
    Lifetime lifetime;
    ReferenceCounted* maker;
    ULONG references;
};

// An object of the layer behind the interface Interface, which answers to iid.
template <typename Interface>
class ComObject : public Interface, public ReferenceCounted {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) final
    {
        return Query(riid, iid, static_cast<Interface*>(this), ppvObject);
    }
    ULONG STDMETHODCALLTYPE AddRef() final { return ProgramAddRef(); }
    ULONG STDMETHODCALLTYPE Release() final { return ProgramRelease(); }

protected:
    ComObject(const char* objectName, const IID& objectIid, Lifetime objectLifetime = Lifetime::Counted,
              ReferenceCounted* objectMaker = nullptr)
        : ReferenceCounted(objectName, objectLifetime, objectMaker),
          iid(objectIid)
    {
    }
    ~ComObject() override = default;

private:
    const IID& iid;
};

}  // namespace portable
