/*
 * Counts references for the layer's interface objects and destroys a counted object when its last
 * reference goes. The program's calls enter through Query, ProgramAddRef and ProgramRelease, which
 * record and report and then change the count through Hold and Drop. Hold and Drop are also what
 * objects use on their makers, so letting go of one object can pass up the chain and destroy its
 * maker too.
 */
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

// A counted object starts at 1 and holds its maker at once. An owned one starts at 0 and leaves
// its maker alone until Hold first raises the count.
ReferenceCounted::ReferenceCounted(const char* objectName, Lifetime objectLifetime, ReferenceCounted* objectMaker)
    : object(objectName),
      queryCall(std::string(objectName) + "::QueryInterface"),
      addRefCall(std::string(objectName) + "::AddRef"),
      releaseCall(std::string(objectName) + "::Release"),
      lifetime(objectLifetime),
      maker(objectMaker),
      references(objectLifetime == Lifetime::Counted ? 1 : 0)
{
    if (lifetime == Lifetime::Counted && maker != nullptr) {
        maker->Hold();
    }
    Report(object, ObjectEvent::Created, references);
}

// The derived object's members (a device's back buffer) are gone already; the maker goes
// last, since dropping it may destroy it.
ReferenceCounted::~ReferenceCounted()
{
    Report(object, ObjectEvent::Destroyed, 0);
    if (lifetime == Lifetime::Counted && maker != nullptr) {
        maker->Drop();
    }
}

void ReferenceCounted::Hold()
{
    // An owned object holds its maker on the step from 0 to 1 only: two references to it still
    // cost the maker one, which Drop returns on the step back to 0.
    if (references++ == 0 && lifetime == Lifetime::Owned && maker != nullptr) {
        maker->Hold();
    }
}

void ReferenceCounted::Drop()
{
    // The count is unsigned, so decrementing 0 would wrap to a huge value and the object would
    // stay alive.
    if (references == 0) {
        FatalAbout(object, " reference count below zero");
    }
    if (--references != 0) {
        return;
    }
    // Last: either may destroy this object.
    if (lifetime == Lifetime::Counted) {
        delete this;
    } else if (maker != nullptr) {
        maker->Drop();
    }
}

HRESULT ReferenceCounted::Query(REFIID wanted, const IID& own, void* self, void** out)
{
    ProgramCall entry(queryCall.c_str());
    Record(entry);
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    if (!(wanted == IID_IUnknown) && !(wanted == own)) {
        return E_NOINTERFACE;
    }
    // A successful query hands out a reference, so it also leaves an AddRef record of its own.
    ProgramAddRef();
    *out = self;
    return S_OK;
}

ULONG ReferenceCounted::ProgramAddRef()
{
    ProgramCall entry(addRefCall.c_str());
    Record(entry);
    Hold();
    Report(object, ObjectEvent::AddRef, references);
    return references;
}

ULONG ReferenceCounted::ProgramRelease()
{
    ProgramCall entry(releaseCall.c_str());
    Record(entry);
    if (references == 0) {
        FatalAbout(object, "::Release on an object the program holds no reference to");
    }
    // The new count is worked out and reported before Drop, because no member may be read once the
    // object is gone.
    const ULONG count = references - 1;
    Report(object, ObjectEvent::Release, count);
    Drop();  // may destroy this object
    return count;
}

}  // namespace portable
