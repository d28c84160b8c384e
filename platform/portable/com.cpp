#include "platform/portable/com.h"

#include "platform/portable/diagnostics.h"
#include "platform/portable/drivers/layer_observer.h"
#include "platform/portable/user32/program_calls.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace portable {

namespace {

// Destructors report too, and IUnknown's methods have no failure to return: what cannot
// be recorded is lost, never the reference.
void Report(const char* object, ObjectEvent event, ULONG references)
{
    Observe([&] { Observer().ObjectLifetime(object, event, references); });
}

void Record(ProgramCall& entry)
{
    Observe([&] { entry.Record(); });
}

[[noreturn]] void FatalAbout(const char* object, const char* what)
{
    Fatal((std::string(object) + what).c_str());
}

}  // namespace

ReferenceCounted::ReferenceCounted(const char* object, Lifetime lifetime, ReferenceCounted* maker)
    : object_(object),
      queryCall_(std::string(object) + "::QueryInterface"),
      addRefCall_(std::string(object) + "::AddRef"),
      releaseCall_(std::string(object) + "::Release"),
      lifetime_(lifetime),
      maker_(maker),
      references_(lifetime == Lifetime::Counted ? 1 : 0)
{
    if (lifetime_ == Lifetime::Counted && maker_ != nullptr) maker_->Hold();
    Report(object_, ObjectEvent::Created, references_);
}

// The derived object's members (a device's back buffer) are gone already; the maker goes
// last, since dropping it may destroy it.
ReferenceCounted::~ReferenceCounted()
{
    Report(object_, ObjectEvent::Destroyed, 0);
    if (lifetime_ == Lifetime::Counted && maker_ != nullptr) maker_->Drop();
}

void ReferenceCounted::Hold()
{
    if (references_++ == 0 && lifetime_ == Lifetime::Owned && maker_ != nullptr) maker_->Hold();
}

void ReferenceCounted::Drop()
{
    if (references_ == 0) FatalAbout(object_, " reference count below zero");
    if (--references_ != 0) return;
    // Last: either may destroy this object.
    if (lifetime_ == Lifetime::Counted) {
        delete this;
    } else if (maker_ != nullptr) {
        maker_->Drop();
    }
}

HRESULT ReferenceCounted::Query(REFIID wanted, const IID& own, void* self, void** out)
{
    ProgramCall entry(queryCall_.c_str());
    Record(entry);
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!(wanted == IID_IUnknown) && !(wanted == own)) return E_NOINTERFACE;
    ProgramAddRef();
    *out = self;
    return S_OK;
}

ULONG ReferenceCounted::ProgramAddRef()
{
    ProgramCall entry(addRefCall_.c_str());
    Record(entry);
    Hold();
    Report(object_, ObjectEvent::AddRef, references_);
    return references_;
}

ULONG ReferenceCounted::ProgramRelease()
{
    ProgramCall entry(releaseCall_.c_str());
    Record(entry);
    if (references_ == 0) FatalAbout(object_, "::Release on an object the program holds no reference to");
    const ULONG count = references_ - 1;
    Report(object_, ObjectEvent::Release, count);
    Drop();  // may destroy this object
    return count;
}

}  // namespace portable
