#pragma once
// Views of the program's state that the page shows beside its windows (the live map): an
// observer hears every frame the program presents and may hand the page a picture made
// from what it reads. Observation only: an observer reads the program's state and changes
// nothing of it, so the program runs and draws exactly as it does without one.

#include <cstdint>

#include "platform/services.h"

namespace portable::web {

// Called after every Present, once the page has the frame and before the program waits
// for the display's next frame, with the window and the frame's size. One observer at a
// time; null for none.
using PresentObserver = void (*)(HWND window, int width, int height);
void ObservePresents(PresentObserver observer);

// Whether the page shows its view called name now: a hidden one need not be drawn (the page
// marks what it shows again as out of date until the next picture comes).
bool ViewShown(const char* name);

// Shows width x height pixels of 0xAARRGGBB (alpha ignored), rows packed, in the page's
// view called name ("map"), beside window. The page copies them.
void ShowView(const char* name, HWND window, const std::uint32_t* pixels, int width, int height);

}  // namespace portable::web
