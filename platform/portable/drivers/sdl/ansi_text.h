#pragma once
// The program speaks the platform's ANSI code page (Windows-1252); SDL and SDL2_ttf take
// UTF-8.

#include <string>
#include <string_view>

namespace portable::sdl {

std::string AnsiToUtf8(std::string_view text);

}  // namespace portable::sdl
