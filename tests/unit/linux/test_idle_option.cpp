// SPDX-License-Identifier: MIT
// --idle [SECONDS], the watcher's option, as the entry point reads it.
#include "startup/HostAdapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = HostRequest::Action;

// One command line and the outcome expected of it. `seconds` also picks the branch the test takes:
// 0 can mark a failure because it lies outside the accepted 1 to 32767, so `line` matters only
// then.
struct IdleCase {
    std::vector<std::string> args;
    const char* env;  // $XSCREENSAVER_WINDOW; nullptr: not set
    int seconds;      // 0: a failure, with `line` and status 2
    std::string line;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of IdleCase.
// The quotes keep an empty argument or a leading space visible in a failure.
void PrintTo(const IdleCase& c, std::ostream* os) {
    for (const auto& a : c.args) *os << " '" << a << "'";
}

class IdleOptionTest : public testing::TestWithParam<IdleCase> {};

TEST_P(IdleOptionTest, GivesTheWatcherItsSecondsOrOneLine) {
    const IdleCase& c = GetParam();
    const HostRequest r = TranslateArguments(c.args, c.env);
    // The action is asserted first, so a wrong kind of request stops the case before its other
    // fields are compared.
    if (c.seconds > 0) {
        ASSERT_EQ(r.action, Action::WatchIdle);
        EXPECT_EQ(r.idleSeconds, c.seconds);
    } else {
        ASSERT_EQ(r.action, Action::Fail);
        EXPECT_EQ(r.text, c.line);
        EXPECT_EQ(r.status, 2);
    }
}

// Defined above the table, whose initializers read it: within one source file, globals are
// initialized in order.
const std::string kRange = "velquine: --idle: not a number of seconds from 1 to 32767: ";

// Leading zeros stay decimal: "0300" is 300, not octal 192. "-5" is taken as a value and refused,
// while "--root" is left as an option and the default 300 holds. A newline in the value comes back
// as "?", which keeps the message to one line.
const IdleCase kIdleCases[] = {
    {{"--idle"}, nullptr, 300, ""},
    {{"--idle", "5"}, nullptr, 5, ""},
    {{"--idle", "1"}, nullptr, 1, ""},
    {{"--idle", "32767"}, nullptr, 32767, ""},
    {{"--idle", "0300"}, nullptr, 300, ""},
    // A switch or an option after it is not its value; --idle wins over every start.
    {{"--idle", "/S"}, nullptr, 300, ""},
    {{"--idle", "--root"}, "0x400001", 300, ""},
    {{"/s", "--idle", "60"}, nullptr, 60, ""},
    {{"--window-id", "0x5", "--idle", "7"}, nullptr, 7, ""},
    {{"--idle", "0"}, nullptr, 0, kRange + "0\n"},
    {{"--idle", "32768"}, nullptr, 0, kRange + "32768\n"},
    {{"--idle", "99999999999"}, nullptr, 0, kRange + "99999999999\n"},
    {{"--idle", "-5"}, nullptr, 0, kRange + "-5\n"},
    {{"--idle", "5m"}, nullptr, 0, kRange + "5m\n"},
    {{"--idle", " 5"}, nullptr, 0, kRange + " 5\n"},
    {{"--idle", ""}, nullptr, 0, kRange + "\n"},
    {{"--idle", "1\n2"}, nullptr, 0, kRange + "1?2\n"},
};
INSTANTIATE_TEST_SUITE_P(IdleOption, IdleOptionTest, testing::ValuesIn(kIdleCases));

TEST(IdleOptionTest, HelpAndTheXScreenSaverListWinOverIt) {
    EXPECT_EQ(TranslateArguments({"--idle", "--help"}, nullptr).action, Action::Print);
    EXPECT_EQ(TranslateArguments({"--idle", "5", "--add-to-xscreensaver"}, nullptr).action, Action::AddToXScreenSaver);
    // The name must match whole: "--idles" starts no watcher.
    EXPECT_EQ(TranslateArguments({"--idles"}, nullptr).action, Action::Run);
}

TEST(IdleOptionTest, TheUsageNamesIt) { EXPECT_NE(UsageText().find("--idle [SECONDS]"), std::string::npos); }

}  // namespace
