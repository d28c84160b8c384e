// The system devices' identifiers, with the platform's values, and the two data formats the
// input devices accept.

#include "platform/services.h"

const GUID GUID_SysKeyboard = {0x6f1d2b61, 0xd5a0, 0x11cf, {0xbf, 0xc7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysMouse = {0x6f1d2b60, 0xd5a0, 0x11cf, {0xbf, 0xc7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace {
constexpr DWORD relativeAxes = 2;  // DIDF_RELAXIS
}

// Whole-device layouts: 256 key bytes, and DIMOUSESTATE. The per-object descriptions are
// not needed by anything here.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), relativeAxes, 256, 0, nullptr};
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), relativeAxes,
                                  sizeof(DIMOUSESTATE), 0, nullptr};
