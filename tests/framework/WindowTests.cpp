// Window routing: creation messages, chained maps, commands, reflected notifications,
// colour messages, and the object letting go of its window.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <vector>

#include "framework/Wnd.h"

namespace {
const char kProbeClass[] = "FrameworkProbeWindow";

void RegisterProbeClass() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = kProbeClass;
    ::RegisterClassA(&wc);
}

class CBaseProbe : public CWnd {
protected:
    LRESULT OnUser(WPARAM wParam, LPARAM lParam) { return static_cast<LRESULT>(wParam + lParam); }
    LRESULT OnBaseOnly(WPARAM, LPARAM) { return 77; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseProbe, CWnd)
    ON_MESSAGE(WM_USER + 1, OnUser)
    ON_MESSAGE(WM_APP + 5, OnBaseOnly)
END_MESSAGE_MAP()

class CProbe : public CBaseProbe {
public:
    bool m_bNcCreateFirst = false;
    bool m_bCreated = false;
    int m_nPaints = 0;
    int m_nClicks = 0;
    int m_nChanges = 0;
    int m_nParentNotifies = 0;
    UINT m_nCtlColorKind = 0;
    bool m_bPostNcDestroy = false;
    HBRUSH m_hBrush = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));

protected:
    BOOL OnNcCreate(CREATESTRUCTA* pCreate) {
        m_bNcCreateFirst = !m_bCreated;
        return CBaseProbe::OnNcCreate(pCreate);
    }
    int OnCreate(CREATESTRUCTA* pCreate) {
        m_bCreated = true;
        return CBaseProbe::OnCreate(pCreate);
    }
    void OnPaint() {
        ++m_nPaints;
        CBaseProbe::OnPaint();
    }
    LRESULT OnUserHere(WPARAM, LPARAM) { return -1; }
    void OnClicked() { ++m_nClicks; }
    void OnChange() { ++m_nChanges; }
    void OnChildNotify(NMHDR*, LRESULT* pResult) {
        ++m_nParentNotifies;
        *pResult = 9;
    }
    HBRUSH OnCtlColor(HDC, HWND, UINT nKind) {
        m_nCtlColorKind = nKind;
        return m_hBrush;
    }
    void PostNcDestroy() override { m_bPostNcDestroy = true; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbe, CBaseProbe)
    ON_WM_NCCREATE()
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
    ON_MESSAGE(WM_USER + 1, OnUserHere)
    ON_BN_CLICKED(10, OnClicked)
    ON_EN_CHANGE(11, OnChange)
    ON_NOTIFY(NM_CLICK, 12, OnChildNotify)
    ON_NOTIFY(NM_RCLICK, 12, OnChildNotify)
END_MESSAGE_MAP()

// A control that handles one of its own notifications through reflection.
class CReflectingChild : public CWnd {
public:
    int m_nReflected = 0;

protected:
    void OnClick(NMHDR*, LRESULT* pResult) {
        ++m_nReflected;
        *pResult = 4;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingChild, CWnd)
    ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
END_MESSAGE_MAP()

class WindowRouting : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterProbeClass();
        ASSERT_TRUE(probe.CreateEx(0, kProbeClass, "probe", WS_POPUP, RECT{0, 0, 200, 100}, nullptr, 0));
    }
    void TearDown() override { probe.DestroyWindow(); }

    LRESULT Notify(HWND hFrom, UINT code) {
        NMHDR header{hFrom, 12, code};
        return probe.SendMessage(WM_NOTIFY, 12, reinterpret_cast<LPARAM>(&header));
    }

    CProbe probe;
};
}  // namespace

TEST_F(WindowRouting, CreationAndPaintReachTheMap) {
    EXPECT_TRUE(probe.m_bNcCreateFirst);
    EXPECT_TRUE(probe.m_bCreated);
    EXPECT_EQ(&probe, CWnd::FromHandlePermanent(probe.m_hWnd));
    probe.ShowWindow(SW_SHOWNA);
    probe.Invalidate();
    probe.UpdateWindow();
    EXPECT_GE(probe.m_nPaints, 1);
}

TEST_F(WindowRouting, MapsAreSearchedFromTheClassToItsBase) {
    EXPECT_EQ(-1, probe.SendMessage(WM_USER + 1, 2, 3));  // the class's own entry wins
    EXPECT_EQ(77, probe.SendMessage(WM_APP + 5));         // the base's entry
    // Anything else is the window's own processing.
    EXPECT_EQ(5, probe.SendMessage(WM_GETTEXTLENGTH));
}

TEST_F(WindowRouting, CommandsMatchIdAndCode) {
    struct Case {
        WORD id, code;
        int clicks, changes;
    } cases[] = {{10, BN_CLICKED, 1, 0}, {10, EN_CHANGE, 0, 0}, {11, EN_CHANGE, 0, 1}, {11, BN_CLICKED, 0, 0}, {13, BN_CLICKED, 0, 0}};
    for (const Case& c : cases) {
        probe.m_nClicks = probe.m_nChanges = 0;
        probe.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, c.code), 0);
        EXPECT_EQ(c.clicks, probe.m_nClicks) << c.id << "/" << c.code;
        EXPECT_EQ(c.changes, probe.m_nChanges) << c.id << "/" << c.code;
    }
}

TEST_F(WindowRouting, NotificationsGoToTheControlFirstThenTheParent) {
    CReflectingChild child;
    ASSERT_TRUE(child.CreateEx(0, kProbeClass, "", WS_CHILD, RECT{0, 0, 10, 10}, probe.m_hWnd, 12));
    EXPECT_EQ(4, Notify(child.m_hWnd, NM_CLICK));  // reflected to the control's own map
    EXPECT_EQ(1, child.m_nReflected);
    EXPECT_EQ(0, probe.m_nParentNotifies);
    EXPECT_EQ(9, Notify(child.m_hWnd, NM_RCLICK));  // the control has no entry: the parent's
    EXPECT_EQ(1, probe.m_nParentNotifies);
    // A control that is no framework window: the parent's map only.
    EXPECT_EQ(9, Notify(::GetDesktopWindow(), NM_CLICK));
    EXPECT_EQ(2, probe.m_nParentNotifies);
}

TEST_F(WindowRouting, ColourMessagesCarryTheirKind) {
    HDC hDC = ::GetDC(probe.m_hWnd);
    struct Case {
        UINT message, kind;
    } cases[] = {{WM_CTLCOLORSTATIC, CTLCOLOR_STATIC}, {WM_CTLCOLOREDIT, CTLCOLOR_EDIT}, {WM_CTLCOLORDLG, CTLCOLOR_DLG},
                 {WM_CTLCOLORBTN, CTLCOLOR_BTN}, {WM_CTLCOLORLISTBOX, CTLCOLOR_LISTBOX}};
    for (const Case& c : cases) {
        LRESULT brush = probe.SendMessage(c.message, reinterpret_cast<WPARAM>(hDC), 0);
        EXPECT_EQ(reinterpret_cast<LRESULT>(probe.m_hBrush), brush);
        EXPECT_EQ(c.kind, probe.m_nCtlColorKind);
    }
    ::ReleaseDC(probe.m_hWnd, hDC);
}

TEST_F(WindowRouting, DestroyingTheWindowClearsTheObjectFirst) {
    HWND hWnd = probe.m_hWnd;
    probe.DestroyWindow();
    EXPECT_EQ(nullptr, probe.m_hWnd);
    EXPECT_TRUE(probe.m_bPostNcDestroy);
    EXPECT_FALSE(::IsWindow(hWnd));
}

TEST_F(WindowRouting, ASubclassedControlOutlivesItsObject) {
    HWND hEdit = ::CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 50, 20, probe.m_hWnd, nullptr, nullptr, nullptr);
    {
        CWnd view;
        ASSERT_TRUE(view.SubclassWindow(hEdit));
        EXPECT_EQ(&view, CWnd::FromHandlePermanent(hEdit));
        CWnd second;
        EXPECT_FALSE(second.SubclassWindow(hEdit));  // one object routes a window
    }
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hEdit));
    ::SetWindowTextA(hEdit, "still an edit");
    char text[32] = "";
    ::GetWindowTextA(hEdit, text, sizeof text);
    EXPECT_STREQ("still an edit", text);
}

TEST_F(WindowRouting, ADetachedWindowNoLongerReachesItsObject) {
    auto* pView = new CProbe;
    ASSERT_TRUE(pView->CreateEx(0, kProbeClass, "view", WS_POPUP, RECT{0, 0, 50, 50}, nullptr, 0));
    ASSERT_EQ(-1, pView->SendMessage(WM_USER + 1, 2, 3));  // routed to the object's map
    HWND hWnd = pView->Detach();
    EXPECT_EQ(nullptr, pView->m_hWnd);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
    EXPECT_EQ(0, ::SendMessageA(hWnd, WM_USER + 1, 2, 3));  // the class's own procedure
    delete pView;
    // Neither a message nor the destruction reaches the deleted object.
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
    ::SetWindowTextA(hWnd, "plain window");
    char text[32] = "";
    ::GetWindowTextA(hWnd, text, sizeof text);
    EXPECT_STREQ("plain window", text);
    EXPECT_TRUE(::DestroyWindow(hWnd));
}
