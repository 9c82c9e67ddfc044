// SPDX-License-Identifier: MIT
// The web-site button and the launcher: what reaches the shell and the message box.
#include "support/SettingsDoubles.h"

#include "runtime/Program.h"
#include "runtime/testing/TestRuntime.h"
#include "settings/LaunchApp.h"
#include "settings/frmConfig.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace settings_test;

// Presses the settings form's buttons and calls the launcher while doubles stand in for the
// registry, the shell and the message box, then checks what the doubles recorded. The fixture
// resets the program and loads the form before each test, so no click or window carries over. For
// the web-site button the registry double supplies the connection state, and a click ends in a
// shell call or in a message, not both. The launcher cases share the fixture but call Launch
// directly with the form as owner.
class WebLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramForTest();
        // The fixture's members are built before SetUp runs, so the overrides below are already in
        // place when the form loads.
        frmConfig().Load();
    }
    void TearDown() override { ResetProgramForTest(); }
    static void ClickWebSite() { frmConfig().Command2.OnClick(); }

    FakeRegistry registry;
    RecordingShell shell;
    RecordingMessages messages;
    // Declared after the doubles: members go in reverse order, so the overrides end before the
    // objects they were given.
    Seam<RegistryService>::Override registryOverride{registry};
    Seam<ShellService>::Override shellOverride{shell};
    Seam<MessageBoxService>::Override messagesOverride{messages};
};

void ExpectTheMessage(const RecordingMessages::Call& call) {
    EXPECT_EQ(call.prompt, "You must establish an Internet connection first");
    EXPECT_EQ(call.buttons, 0);
    EXPECT_EQ(call.title, "Visiting Brivantel web page");
}

TEST_F(WebLinkTest, NotConnectedShowsTheMessageOnceAndOpensNothing) {
    registry.SetConnected(false);
    ClickWebSite();
    // ASSERT stops the test here, before calls[0] could be read from an empty list.
    ASSERT_EQ(messages.calls.size(), 1u);
    ExpectTheMessage(messages.calls[0]);
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_TRUE(frmConfig().IsLoaded());
}

TEST_F(WebLinkTest, ConnectedHandsTheShellTheBoxAndTheUrlOnce) {
    registry.SetConnected(true);
    ClickWebSite();
    ASSERT_EQ(shell.calls.size(), 1u);
    const auto& call = shell.calls[0];
    // Without this check the owner comparison would also hold for two null handles.
    ASSERT_NE(frmConfig().hWnd(), nullptr);
    EXPECT_EQ(call.owner, frmConfig().hWnd());
    EXPECT_EQ(call.operation, "<null>");
    EXPECT_EQ(call.file, "http://www.brivantel.example/");
    EXPECT_EQ(call.parameters, "<null>");
    EXPECT_EQ(call.directory, "<null>");
    EXPECT_EQ(call.show, 3);
    EXPECT_TRUE(messages.calls.empty());
    EXPECT_TRUE(frmConfig().IsLoaded());
}

TEST_F(WebLinkTest, TheButtonShowsTheUrlItOpens) {
    EXPECT_EQ(frmConfig().Command2.Caption(), "Web Site : http://www.brivantel.example/");
}

TEST_F(WebLinkTest, EachClickChecksTheConnectionAgain) {
    registry.SetConnected(true);
    ClickWebSite();
    registry.SetConnected(false);
    ClickWebSite();
    registry.SetConnected(true);
    ClickWebSite();
    // Three clicks give three queries, so the answer is not kept between clicks: the two connected
    // ones reach the shell and the middle one shows the message.
    EXPECT_EQ(registry.queries.size(), 3u);
    EXPECT_EQ(shell.calls.size(), 2u);
    ASSERT_EQ(messages.calls.size(), 1u);
    ExpectTheMessage(messages.calls[0]);
}

TEST_F(WebLinkTest, AFailingShellIsReportedByNothingAndNotRetried) {
    registry.SetConnected(true);
    // ShellExecute reports failure through values up to 32, and this is one of them.
    shell.result = SE_ERR_NOASSOC;
    ClickWebSite();
    EXPECT_EQ(shell.calls.size(), 1u);
    EXPECT_TRUE(messages.calls.empty());
    EXPECT_TRUE(frmConfig().IsLoaded());
}

TEST_F(WebLinkTest, OkEndsTheProgram) {
    // The end of the program arrives as an exception, which lets the test carry on and look at the
    // form.
    EXPECT_THROW(frmConfig().Command1.OnClick(), ProgramEnded);
    EXPECT_FALSE(frmConfig().IsLoaded());
}

struct LaunchCase {
    const char* name;
    std::string file, operation, parameters, directory;
    LONG show;
    INT shellResult;
    // What the shell must see: "<null>" for a null pointer.
    std::string seenOperation, seenParameters, seenDirectory;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const LaunchCase& c, std::ostream* os) { *os << c.name; }

class LaunchCases : public WebLinkTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(LaunchCases, PassesEachArgumentAsGivenAndReturnsTheShellsResult) {
    const LaunchCase& c = GetParam();
    shell.result = c.shellResult;

    LaunchApp launcher;
    const LONG result = launcher.Launch(frmConfig(), c.file, c.operation, c.parameters, c.directory, c.show);

    // Success and failure values alike (42, SE_ERR_NOASSOC, 0) must come back as the same number,
    // not turned into a flag or an error.
    EXPECT_EQ(result, c.shellResult);
    ASSERT_EQ(shell.calls.size(), 1u);
    const auto& call = shell.calls[0];
    EXPECT_EQ(call.owner, frmConfig().hWnd());
    EXPECT_EQ(call.file, c.file);
    EXPECT_EQ(call.operation, c.seenOperation);
    EXPECT_EQ(call.parameters, c.seenParameters);
    EXPECT_EQ(call.directory, c.seenDirectory);
    EXPECT_EQ(call.show, c.show);
}

// The last argument names each instance after its case, so the names must stay unique and free of
// blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Settings, LaunchCases,
                         ::testing::Values(LaunchCase{"EmptiesBecomeNull", "http://a.example/", "", "", "", 3, 42,
                                                      "<null>", "<null>", "<null>"},
                                           LaunchCase{"GivenTextsPassUnchanged", "notes.txt", "open", "-v x", "/tmp", 1,
                                                      42, "open", "-v x", "/tmp"},
                                           LaunchCase{"AnErrorCodeComesBackUnchanged", "ftp://a.example/", "", "", "",
                                                      3, SE_ERR_NOASSOC, "<null>", "<null>", "<null>"},
                                           LaunchCase{"ZeroComesBackUnchanged", "x", "", "", "", 0, 0, "<null>",
                                                      "<null>", "<null>"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
