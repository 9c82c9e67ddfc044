// SPDX-License-Identifier: MIT
// The entry point's translation of a screen-saver host's requests into Main's switches.
#include "startup/HostAdapter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using Action = HostRequest::Action;

struct Case {
    std::vector<std::string> args;
    const char* env;  // $XSCREENSAVER_WINDOW; nullptr: not set
    Action action;
    std::string commandLine;  // Run
    std::uint64_t window;     // Run
    std::string text;         // Fail: the whole stderr line
    int status;               // Fail
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << "args [";
    for (const auto& a : c.args) *os << " '" << a << "'";
    *os << " ] env " << (c.env ? std::string("'") + c.env + "'" : std::string("unset"));
}

class TranslateArgumentsTest : public testing::TestWithParam<Case> {};

TEST_P(TranslateArgumentsTest, GivesTheStartThatTheHostAskedFor) {
    const Case& c = GetParam();
    const HostRequest r = TranslateArguments(c.args, c.env);
    ASSERT_EQ(r.action, c.action);
    if (c.action == Action::Run) {
        EXPECT_EQ(r.commandLine, c.commandLine);
        EXPECT_EQ(r.hostWindow, c.window);
    } else {
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.status, c.status);
    }
}

const Case kHostRequests[] = {
    // Every form of the host options, decimal and hexadecimal.
    {{"--root"}, "0x2a00007", Action::Run, "/S", 0x2a00007, "", 0},
    {{"-root"}, "0x2A00007", Action::Run, "/S", 0x2a00007, "", 0},
    {{"-root"}, "44040199", Action::Run, "/S", 44040199, "", 0},
    {{"--window-id", "0x1e00003"}, nullptr, Action::Run, "/S", 0x1e00003, "", 0},
    {{"-window-id", "31457283"}, nullptr, Action::Run, "/S", 31457283, "", 0},
    {{"--window-id", "0XABCDEF"}, nullptr, Action::Run, "/S", 0xabcdef, "", 0},
    {{"--window-id", "0xFFFFFFFF"}, nullptr, Action::Run, "/S", 0xffffffffUL, "", 0},
    // The host's variable alone is a request, whatever the arguments say.
    {{}, "0x400001", Action::Run, "/S", 0x400001, "", 0},
    {{"/c"}, "0x400001", Action::Run, "/S", 0x400001, "", 0},
    // An explicit window wins over the variable, even over a bad one.
    {{"--window-id", "0x500002"}, "0x400001", Action::Run, "/S", 0x500002, "", 0},
    {{"--root", "--window-id", "77"}, "junk", Action::Run, "/S", 77, "", 0},
    {{"--window-id", "1", "--window-id", "2"}, nullptr, Action::Run, "/S", 2, "", 0},
    // Other texts beside a host option do not change the request.
    {{"/c", "--root", "extra"}, "0x400001", Action::Run, "/S", 0x400001, "", 0},
    // --root outside a host, or with an empty variable: the saver on its own screen.
    {{"--root"}, nullptr, Action::Run, "/S", 0, "", 0},
    {{"--root"}, "", Action::Run, "/S", 0, "", 0},
};
INSTANTIATE_TEST_SUITE_P(HostRequests, TranslateArgumentsTest, testing::ValuesIn(kHostRequests));

// What is not a host request reaches Main as it came, joined with single blanks.
const Case kPassedToMain[] = {
    {{}, nullptr, Action::Run, "", 0, "", 0},
    {{}, "", Action::Run, "", 0, "", 0},
    {{"/S"}, nullptr, Action::Run, "/S", 0, "", 0},
    {{"/s", "5"}, nullptr, Action::Run, "/s 5", 0, "", 0},
    {{"/c:1234"}, nullptr, Action::Run, "/c:1234", 0, "", 0},
    {{"/p", "1234"}, nullptr, Action::Run, "/p 1234", 0, "", 0},
    {{"/a"}, nullptr, Action::Run, "/a", 0, "", 0},
    {{" /s"}, nullptr, Action::Run, " /s", 0, "", 0},
    {{"-s"}, nullptr, Action::Run, "-s", 0, "", 0},
    {{"/"}, nullptr, Action::Run, "/", 0, "", 0},
    {{"--roots"}, nullptr, Action::Run, "--roots", 0, "", 0},
    {{"--window-id=5"}, nullptr, Action::Run, "--window-id=5", 0, "", 0},
    {{"--Help"}, nullptr, Action::Run, "--Help", 0, "", 0},
};
INSTANTIATE_TEST_SUITE_P(PassedToMain, TranslateArgumentsTest, testing::ValuesIn(kPassedToMain));

// One line on stderr and a non-zero status; a bad window is never a start on the screen.
const Case kBadWindows[] = {
    {{"--window-id"}, nullptr, Action::Fail, "", 0, "velquine: --window-id needs a window id\n", 2},
    {{"--root", "-window-id"}, "0x400001", Action::Fail, "", 0, "velquine: --window-id needs a window id\n", 2},
    {{"--window-id", "abc"}, nullptr, Action::Fail, "", 0, "velquine: --window-id: not a window id: abc\n", 2},
    {{"--window-id", ""}, nullptr, Action::Fail, "", 0, "velquine: --window-id: not a window id: \n", 2},
    {{"--window-id", "0x"}, nullptr, Action::Fail, "", 0, "velquine: --window-id: not a window id: 0x\n", 2},
    {{"--window-id", "-5"}, nullptr, Action::Fail, "", 0, "velquine: --window-id: not a window id: -5\n", 2},
    {{"--window-id", " 12"}, nullptr, Action::Fail, "", 0, "velquine: --window-id: not a window id:  12\n", 2},
    {{"--window-id", "12abc"}, nullptr, Action::Fail, "", 0, "velquine: --window-id: not a window id: 12abc\n", 2},
    {{"--window-id", "0x100000000"},
     nullptr,
     Action::Fail,
     "",
     0,
     "velquine: --window-id: not a window id: 0x100000000\n",
     2},
    {{"--window-id", "99999999999999999999"},
     nullptr,
     Action::Fail,
     "",
     0,
     "velquine: --window-id: not a window id: 99999999999999999999\n",
     2},
    {{"--window-id", "1\n2"}, nullptr, Action::Fail, "", 0, "velquine: --window-id: not a window id: 1?2\n", 2},
    {{"--window-id", "0"}, nullptr, Action::Fail, "", 0, "velquine: no such window: 0x0\n", 1},
    {{"--window-id", "0x0"}, nullptr, Action::Fail, "", 0, "velquine: no such window: 0x0\n", 1},
    {{}, "window", Action::Fail, "", 0, "velquine: $XSCREENSAVER_WINDOW: not a window id: window\n", 2},
    {{"--root"}, "0x12g", Action::Fail, "", 0, "velquine: $XSCREENSAVER_WINDOW: not a window id: 0x12g\n", 2},
    {{"--root"}, "0", Action::Fail, "", 0, "velquine: no such window: 0x0\n", 1},
};
INSTANTIATE_TEST_SUITE_P(BadWindows, TranslateArgumentsTest, testing::ValuesIn(kBadWindows));

// Help and version answer wherever they stand, before anything else is judged.
const Case kHelpAndVersion[] = {
    {{"--help"}, nullptr, Action::Print, "", 0, UsageText(), 0},
    {{"-h"}, "0x400001", Action::Print, "", 0, UsageText(), 0},
    {{"/s", "--help"}, nullptr, Action::Print, "", 0, UsageText(), 0},
    {{"--window-id", "abc", "-h"}, nullptr, Action::Print, "", 0, UsageText(), 0},
    {{"--version"}, nullptr, Action::Print, "", 0, VersionText() + "\n", 0},
    {{"--version", "--help"}, "junk", Action::Print, "", 0, VersionText() + "\n", 0},
};
INSTANTIATE_TEST_SUITE_P(HelpAndVersion, TranslateArgumentsTest, testing::ValuesIn(kHelpAndVersion));

// The user's entry in xscreensaver's list, asked for anywhere among the arguments: it starts
// nothing, in a host's window or not; only help and version answer before it.
const Case kAddToList[] = {
    {{"--add-to-xscreensaver"}, nullptr, Action::AddToXScreenSaver, "", 0, "", 0},
    {{"--add-to-xscreensaver"}, "0x400001", Action::AddToXScreenSaver, "", 0, "", 0},
    {{"/s", "--add-to-xscreensaver", "--window-id"}, nullptr, Action::AddToXScreenSaver, "", 0, "", 0},
    {{"--window-id", "abc", "--add-to-xscreensaver"}, nullptr, Action::AddToXScreenSaver, "", 0, "", 0},
    {{"--add-to-xscreensaver", "--help"}, nullptr, Action::Print, "", 0, UsageText(), 0},
    {{"-add-to-xscreensaver"}, nullptr, Action::Run, "-add-to-xscreensaver", 0, "", 0},
    {{"--window-id", "--add-to-xscreensaver"},
     nullptr,
     Action::Fail,
     "",
     0,
     "velquine: --window-id: not a window id: --add-to-xscreensaver\n",
     2},
};
INSTANTIATE_TEST_SUITE_P(AddToList, TranslateArgumentsTest, testing::ValuesIn(kAddToList));

TEST(UsageTextTest, NamesBothSwitchesInEitherCaseAndTheHostOptions) {
    const std::string usage = UsageText();
    for (const char* word : {"/S", "/s", "/C", "/c", "--root", "-root", "--window-id", "-window-id",
                             "$XSCREENSAVER_WINDOW", "--add-to-xscreensaver", "--help", "--version"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
}

TEST(VersionTextTest, IsTheProgramNameAndAVersion) {
    EXPECT_TRUE(std::regex_match(VersionText(), std::regex("velquine [0-9]+\\.[0-9]+\\.[0-9]+"))) << VersionText();
}

}  // namespace
