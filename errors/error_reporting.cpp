#include "errors/error_reporting.h"

#include <cstdarg>
#include <cstdio>

#include "platform/services.h"

namespace {
constexpr int errorTextCapacity = 5000;
}

int ShowError(const char* format, ...)
{
    char text[errorTextCapacity];
    va_list values;
    va_start(values, format);
    // vsnprintf cuts an overlong text to capacity - 1 characters and always terminates.
    const int length = std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    if (length < 0) {
        text[0] = '\0';
    }
    return MessageBoxA(GetForegroundWindow(), text, "Error !", MB_ICONERROR);
}

void ShowErrorException(const Error& error)
{
    MessageBoxA(nullptr, error.message.c_str(), "Error Exception Thrown!", MB_ICONERROR);
}

void ShowUnknownException()
{
    MessageBoxA(nullptr, "Error Unknown Exception", "Exception Thrown!", MB_ICONERROR);
}
