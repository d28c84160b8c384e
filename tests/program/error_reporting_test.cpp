// The error box, whatever the format and its values expand to: the text formatted as
// printf formats it, cut to at most 4999 characters and a terminator, and nothing written
// past the program's buffer (the sanitizer build checks that part).

#include <gtest/gtest.h>

#include <string>

#include "errors/error_reporting.h"
#include "platform/portable/drivers/headless/headless.h"
#include "platform/services.h"

namespace {

// The format of some rows is built at run time on purpose: no literal could be 6000
// characters long here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

TEST(ErrorReporting, ShowErrorFormatsItsTextAndCutsItTo4999CharactersAndATerminator)
{
    const std::string xs6000(6000, 'x');
    struct Case {
        const char* what;
        int (*show)(const std::string& long6000);
        std::string expected;
    };
    const Case cases[] = {
        {"a format text of 6000 characters", [](const std::string& text) { return ShowError(text.c_str()); },
         std::string(4999, 'x')},
        {"a value of 6000 characters", [](const std::string& text) { return ShowError("%s", text.c_str()); },
         std::string(4999, 'x')},
        {"6000 characters of format with a value in front",
         [](const std::string& text) { return ShowError((std::string("%d:") + text).c_str(), 42); },
         "42:" + std::string(4996, 'x')},
        {"a field width of 6000", [](const std::string&) { return ShowError("%6000d", 7); }, std::string(4999, ' ')},
        {"exactly 4999 characters", [](const std::string& text) { return ShowError(text.substr(0, 4999).c_str()); },
         std::string(4999, 'x')},
        {"exactly 5000 characters", [](const std::string& text) { return ShowError(text.substr(0, 5000).c_str()); },
         std::string(4999, 'x')},
        {"an empty text", [](const std::string&) { return ShowError("%s", ""); }, ""},
        {"a negative value in the back buffer's text",
         [](const std::string&) { return ShowError("Invalid Format for BackBuffer you choose %d", -3); },
         "Invalid Format for BackBuffer you choose -3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        headless::Reset();
        EXPECT_EQ(c.show(xs6000), IDOK);
        ASSERT_EQ(headless::MessageBoxes().size(), 1u);
        const headless::MessageBoxRecord& box = headless::MessageBoxes()[0];
        EXPECT_EQ(box.text.size(), c.expected.size());
        EXPECT_TRUE(box.text == c.expected) << "the box shows \"" << box.text.substr(0, 40) << "...\"";
        EXPECT_EQ(box.caption, "Error !");
        EXPECT_EQ(box.style, static_cast<UINT>(MB_ICONERROR));
    }
}

#pragma GCC diagnostic pop

}  // namespace
