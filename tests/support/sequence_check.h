#pragma once
// The one check of recorded sequences against expected tables, in the manner of Wine's
// ok_sequence: the messages that window procedures received and the platform calls the
// program made are both compared entry for entry, in order and exactly. A difference
// prints every row, each differing one as the expected entry above the actual one, under
// the name of the situation.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/services.h"

namespace sequence_check {

void ExpectSameLines(const std::vector<std::string>& expected, const std::vector<std::string>& actual,
                     const std::string& context);

// ---- Window messages

// One parameter of an expected message: left alone (the default: a pointer, a handle of
// no interest, coordinates), a number, a window, or the text the parameter points to.
struct Param {
    enum class Kind { any, number, window, text };

    constexpr Param() = default;
    template <typename Value>
    requires std::is_integral_v<Value> || std::is_enum_v<Value>
    constexpr Param(Value value) : kind(Kind::number), number(static_cast<long long>(value)) {}

    Kind kind = Kind::any;
    long long number = 0;
    const char* name = nullptr;  // window or text
};

// A window by its title, or by its class when it has none; "none" for no window.
constexpr Param WindowNamed(const char* name)
{
    Param param;
    param.kind = Param::Kind::window;
    param.name = name;
    return param;
}

constexpr Param Text(const char* text)
{
    Param param;
    param.kind = Param::Kind::text;
    param.name = text;
    return param;
}

struct ExpectedMessage {
    const char* window;  // by its title, or by its class when it has none
    UINT message;
    Param wParam = {};
    Param lParam = {};
};

// Every message the window procedures received while the headless driver recorded them,
// compared with the table.
void ExpectMessages(std::span<const ExpectedMessage> expected, const std::string& context);

std::string MessageName(UINT message);

// ---- Platform calls

// The calls the headless driver recorded, each as "call(arguments)", without the calls
// named in `hidden`.
std::vector<std::string> CallLines(std::initializer_list<std::string_view> hidden = {});

}  // namespace sequence_check
