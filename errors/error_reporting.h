#pragma once

#include <string>

// A start-up failure on its way to the program entry, which shows its message.
class Error {
public:
    explicit Error(const char* text) : message(text) {}

    std::string message;
};

// Formats printf-style into a 5000-character buffer (longer texts are cut) and shows it in
// a modal error box owned by the current foreground window. Returns the box's result,
// which callers ignore.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
int ShowError(const char* format, ...);

// The top-level boxes of the program entry.
void ShowErrorException(const Error& error);
void ShowUnknownException();
