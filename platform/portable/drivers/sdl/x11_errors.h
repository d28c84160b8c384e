#pragma once
// X errors that must not end the program.

namespace portable::sdl {

// To be called once SDL's X11 driver is up. SDL wakes its own wait for events with an event
// sent, from a second connection, to one of its windows; when the program destroys that
// window before the server has delivered it, the server answers BadWindow, and Xlib's
// handler (which SDL's calls in the end) turns any error into the exit of the process.
// Such an event has nobody left to wake, so that error is dropped; every other one goes
// on to the handler that was there before.
void IgnoreSendEventsToVanishedWindows();

}  // namespace portable::sdl
