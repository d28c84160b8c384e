// e2e-message-box CAPTION TEXT
//
// Shows one error box through the platform's MessageBoxA, as the program's error reporting
// does, and reports what the call returned once it has returned. Exit status 0 when the
// box was dismissed with OK.

#include <cstdio>

#include "platform/services.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: e2e-message-box CAPTION TEXT\n", stderr);
        return 2;
    }
    const int answer = MessageBoxA(nullptr, argv[2], argv[1], MB_ICONERROR);
    std::printf("MessageBoxA returned %d\n", answer);
    return answer == IDOK ? 0 : 1;
}
