#pragma once

#include "platform/services.h"

// Registers the class of one of the program's windows: redrawn whole when resized, the
// arrow cursor, a black background, no menu. Returns what RegisterClassExA returns.
ATOM RegisterWindowClass(HINSTANCE instance, const char* className, WNDPROC procedure, HICON icon, HICON smallIcon);
