// SPDX-License-Identifier: MIT
// The Windows entry point's reading of the raw command line: the program's name and the blanks
// after it go, the rest stays exactly as typed.
#include "startup/WindowsCommandLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WindowsCommandLineTest, SkipsTheProgramNameQuotedOrNotAndTheBlanksAfterIt) {
    const struct {
        const char* raw;
        const char* arguments;
    } table[] = {
        {"velquine.scr /s", "/s"},
        {R"(C:\Windows\System32\velquine.scr /S)", "/S"},
        {R"("C:\Program Files\velquine\velquine.scr" /c:1234)", "/c:1234"},
        {"velquine.scr \t  /p 1234", "/p 1234"},
        {"velquine.scr", ""},
        {"velquine.scr   ", ""},
        {R"("C:\a b\velquine.scr")", ""},
        // The arguments as typed: quotes and inner blanks stay, so "/s x" does not begin with /s.
        {R"(velquine.scr "/s x")", R"("/s x")"},
        {R"(velquine.scr /s  "x y" )", R"(/s  "x y" )"},
        // A quoted name ends at its closing quote, even with no blank after it.
        {R"("velquine.scr"/s)", "/s"},
        // An unclosed quote takes the whole line as the name.
        {R"("C:\a b\velquine.scr /s)", ""},
        // Windows' own start-up code takes every character up to a blank as the name.
        {R"(C:\a"b c"\velquine.scr /s)", R"(c"\velquine.scr /s)"},
        {"", ""},
        {"   /s", "/s"},
    };
    for (const auto& row : table)
        EXPECT_EQ(std::string(ArgumentsAfterProgramName(row.raw)), row.arguments) << "raw: " << row.raw;
}

}  // namespace
