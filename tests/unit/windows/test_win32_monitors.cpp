// SPDX-License-Identifier: MIT
// A full-screen form on several monitors, over a stand-in for Windows' monitor list: the form
// covers the primary, a panel each of the others with the backdrop that monitor showed, the
// mouse over a panel reaches the form in its own coordinates, and monitors that come, go or
// change while it shows are covered again.
#include "runtime/Form.h"
#include "runtime/Screen.h"
#include "runtime/testing/TestRuntime.h"
#include "win32backend/Dib.h"
#include "win32backend/Monitors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr COLORREF kTint = 0x00FAD2AA;

struct FakeMonitors : MonitorListService {
    std::vector<Monitor> list;
    std::vector<Monitor> Monitors() override { return list; }
};

struct Event {
    char kind;  // 'm' move, 'd' down
    int button;
    Single x, y;
};

class CoveringForm : public Form {
public:
    CoveringForm() : Form("frmCovering") {
        SetBorderStyle(vbBSNone);
        SetShowInTaskbar(false);
    }
    void Form_MouseMove(Integer button, Integer, Single x, Single y) override {
        events.push_back({'m', button.Value(), x, y});
    }
    void Form_MouseDown(Integer button, Integer, Single x, Single y) override {
        events.push_back({'d', button.Value(), x, y});
    }
    std::vector<Event> events;
};

BOOL CALLBACK AddPanel(HWND window, LPARAM list) {
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpA(name, "VelquinePanel") == 0 && IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// The shown panels, in no particular order.
std::vector<HWND> Panels() {
    std::vector<HWND> found;
    EnumThreadWindows(GetCurrentThreadId(), &AddPanel, reinterpret_cast<LPARAM>(&found));
    return found;
}

backend::Rect AreaOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

std::vector<backend::Rect> PanelAreas() {
    std::vector<backend::Rect> areas;
    for (HWND panel : Panels()) areas.push_back(AreaOf(panel));
    std::sort(areas.begin(), areas.end(), [](auto a, auto b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return areas;
}

HWND PanelAt(backend::Rect area) {
    for (HWND panel : Panels())
        if (AreaOf(panel) == area) return panel;
    return nullptr;
}

// What a panel shows, through WM_PRINTCLIENT.
COLORREF PanelPixel(HWND panel, int x, int y) {
    const backend::Rect area = AreaOf(panel);
    Dib image({area.width, area.height});
    SendMessageA(panel, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(image.Dc()), PRF_CLIENT);
    return GetPixel(image.Dc(), x, y);
}

COLORREF DesktopPixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return c;
}

class Win32MonitorsTest : public testing::Test {
protected:
    void SetUp() override {
        ResetProgramForTest();
        // One right of the primary, inside the real screen, so that the desktop under it is real
        // pixels; one left of it, with negative coordinates as Windows has them, where the real
        // screen has none (its desktop is black).
        monitors.list = {{{0, 0, 400, 300}, true}, {{400, 0, 300, 200}, false}, {{-320, 40, 320, 240}, false}};
        fake.emplace(monitors);
    }
    void TearDown() override {
        fake.reset();
        // The backend reads the real list again, as it would on a change of the display.
        if (form) SendMessageA(form->hWnd(), WM_DISPLAYCHANGE, 32, 0);
        form.reset();
        ResetProgramForTest();
    }

    // The saver's start: the form over the screen, the desktop copied in, shown, then tinted.
    CoveringForm& Cover() {
        form.emplace();
        form->SetAutoRedraw(true);
        form->Maximize();
        form->Show();
        form->SetDrawMode(vbMaskPen);
        form->SetForeColor(kTint);
        form->Line(0, 0, ScreenWidth(), ScreenHeight(), LineForm::FilledBox);
        return *form;
    }

    FakeMonitors monitors;
    std::optional<Seam<MonitorListService>::Override> fake;
    std::optional<CoveringForm> form;
};

TEST_F(Win32MonitorsTest, TheFormCoversThePrimaryAndAPanelEachOtherMonitor) {
    const COLORREF right = DesktopPixel(400 + 7, 5);
    CoveringForm& f = Cover();
    EXPECT_EQ(AreaOf(f.hWnd()), (backend::Rect{0, 0, 400, 300}));
    EXPECT_EQ(ScreenWidth() / PixelTwipsX(), 400);
    EXPECT_EQ(ScreenHeight() / PixelTwipsY(), 300);
    ASSERT_EQ(PanelAreas(), (std::vector<backend::Rect>{{-320, 40, 320, 240}, {400, 0, 300, 200}}));
    // Each shows the desktop it showed, under the form's tint.
    EXPECT_EQ(PanelPixel(PanelAt({400, 0, 300, 200}), 7, 5), right & kTint);
    EXPECT_EQ(PanelPixel(PanelAt({-320, 40, 320, 240}), 7, 5), 0u);

    // A fill of the whole form goes over the panels too; one of a part does not.
    f.SetDrawMode(vbCopyPen);
    f.SetForeColor(0x000000FF);
    f.Line(0, 0, 150, 150, LineForm::FilledBox);
    EXPECT_EQ(PanelPixel(PanelAt({400, 0, 300, 200}), 7, 5), right & kTint);
    f.SetDrawMode(vbMaskPen);
    f.Line(0, 0, ScreenWidth(), ScreenHeight(), LineForm::FilledBox);
    EXPECT_EQ(PanelPixel(PanelAt({400, 0, 300, 200}), 7, 5), right & kTint & 0x000000FF);

    f.Hide();
    EXPECT_TRUE(Panels().empty()) << "the panels hide with the form";
}

TEST_F(Win32MonitorsTest, TheMouseOverAPanelReachesTheFormInItsCoordinates) {
    CoveringForm& f = Cover();
    f.events.clear();
    const Single tx = PixelTwipsX(), ty = PixelTwipsY();
    SendMessageA(PanelAt({400, 0, 300, 200}), WM_MOUSEMOVE, 0, MAKELPARAM(10, 20));
    SendMessageA(PanelAt({-320, 40, 320, 240}), WM_MOUSEMOVE, 0, MAKELPARAM(10, 20));
    SendMessageA(PanelAt({-320, 40, 320, 240}), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
    SendMessageA(PanelAt({400, 0, 300, 200}), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(0, 0));
    ASSERT_EQ(f.events.size(), 4u);
    const Event expected[] = {
        {'m', 0, 410 * tx, 20 * ty}, {'m', 0, -310 * tx, 60 * ty}, {'d', 1, -315 * tx, 46 * ty}, {'d', 2, 400 * tx, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(f.events[i].button, expected[i].button) << i;
        EXPECT_EQ(f.events[i].x, expected[i].x) << i;
        EXPECT_EQ(f.events[i].y, expected[i].y) << i;
    }
}

TEST_F(Win32MonitorsTest, MonitorsThatComeGoOrChangeWhileItShowsAreCoveredAgain) {
    CoveringForm& f = Cover();
    const COLORREF below = DesktopPixel(3, 300 + 4);
    // The left monitor goes, one comes below the primary, and the primary grows.
    monitors.list = {{{400, 0, 300, 200}, false}, {{0, 0, 420, 300}, true}, {{0, 300, 200, 100}, false}};
    SendMessageA(f.hWnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(420, 300));
    EXPECT_EQ(AreaOf(f.hWnd()), (backend::Rect{0, 0, 420, 300}));
    EXPECT_EQ(ScreenWidth() / PixelTwipsX(), 420);
    EXPECT_EQ(PanelAreas(), (std::vector<backend::Rect>{{0, 300, 200, 100}, {400, 0, 300, 200}}));
    // The new monitor shows its desktop under the tint the others have.
    EXPECT_EQ(PanelPixel(PanelAt({0, 300, 200, 100}), 3, 4), below & kTint);

    // One monitor alone: no panel.
    monitors.list = {{{0, 0, 400, 300}, true}};
    SendMessageA(f.hWnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(400, 300));
    EXPECT_TRUE(Panels().empty());
    EXPECT_EQ(AreaOf(f.hWnd()), (backend::Rect{0, 0, 400, 300}));
}

}  // namespace
