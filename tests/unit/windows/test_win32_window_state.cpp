// SPDX-License-Identifier: MIT
// A form's size and visibility as the runtime knows them on Windows: the backend keeps them
// rather than asking Windows each frame, so they must follow every change of the window,
// the runtime's own and those made to its handle from outside.
#include "runtime/Form.h"
#include "runtime/Screen.h"
#include "runtime/testing/TestRuntime.h"
#include "winapi/user32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

class PlainForm : public Form {
public:
    PlainForm() : Form("frmPlain") {}
};

struct Change {
    const char* what;
    std::function<void(PlainForm&)> make;
};

const Change kChanges[] = {
    {"a client size set", [](PlainForm& f) { f.SetClientSize(3000, 1500); }},
    {"the frame taken away", [](PlainForm& f) { f.SetBorderStyle(vbBSNone); }},
    {"shown", [](PlainForm& f) { f.Show(); }},
    {"moved and sized", [](PlainForm& f) { f.Move(150, 300, 4500, 2250); }},
    {"sized by another program",
     [](PlainForm& f) { SetWindowPos(f.hWnd(), nullptr, 0, 0, 333, 222, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE); }},
    {"hidden by another program", [](PlainForm& f) { ShowWindow(f.hWnd(), SW_HIDE); }},
    {"shown by another program", [](PlainForm& f) { ShowWindow(f.hWnd(), SW_SHOWNA); }},
    {"made invisible through its style",
     [](PlainForm& f) {
         SetWindowLongPtrA(f.hWnd(), GWL_STYLE, GetWindowLongPtrA(f.hWnd(), GWL_STYLE) & ~WS_VISIBLE);
     }},
    {"shown again", [](PlainForm& f) { f.Show(); }},
    {"over the screen", [](PlainForm& f) { f.Maximize(); }},
    {"the frame given back", [](PlainForm& f) { f.SetBorderStyle(vbFixedSingle); }},
    {"hidden", [](PlainForm& f) { f.Hide(); }},
};

class Win32WindowStateTest : public testing::Test {
protected:
    void SetUp() override { ResetProgramForTest(); }
    void TearDown() override { ResetProgramForTest(); }
};

TEST_F(Win32WindowStateTest, TheSizeAndTheVisibilityFollowEveryChangeOfTheWindow) {
    PlainForm form;
    form.Load();
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        change.make(form);
        RECT client{};
        GetClientRect(form.hWnd(), &client);
        EXPECT_EQ(std::lround(form.Width() / PixelTwipsX()), client.right - client.left);
        EXPECT_EQ(std::lround(form.Height() / PixelTwipsY()), client.bottom - client.top);
        EXPECT_EQ(form.IsVisible(), IsWindowVisible(form.hWnd()) != FALSE);
    }
}

}  // namespace
