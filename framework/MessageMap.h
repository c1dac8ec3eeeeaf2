// Message maps: a static table of handlers per window class, chained to its base class's.
#pragma once

#include <windows.h>

class CWnd;

// A reflected notification: WM_NOTIFY as the sending control's own map sees it.
constexpr UINT WM_REFLECT_NOTIFY = 0xBC00 + WM_NOTIFY;

struct MessageMapEntry {
    UINT message;  // WM_COMMAND, WM_NOTIFY, WM_REFLECT_NOTIFY or any window message
    UINT code;     // notification code (commands and notifications)
    UINT id;       // control or command id (commands and notifications)
    // Calls the handler; false lets the message go on to the default processing.
    bool (*handler)(CWnd* pWnd, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
};

struct MessageMap {
    const MessageMap* pBaseMap;  // null for the root
    const MessageMapEntry* pEntries;  // ends with an entry whose handler is null
};

#define DECLARE_MESSAGE_MAP()                                        \
protected:                                                           \
    static const MessageMap* GetThisMessageMap();                    \
    const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                       \
    const MessageMap* theClass::GetThisMessageMap() {                \
        using ThisClass = theClass;                                  \
        using TheBaseClass = baseClass;                              \
        static const MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                            \
        {0, 0, 0, nullptr}};                                         \
        static const MessageMap map = {TheBaseClass::GetThisMessageMap(), entries}; \
        return &map;                                                 \
    }

#define AFX_MAP_SELF(w) static_cast<ThisClass*>(w)

// void fn(): WM_COMMAND with the id and notification code 0 (a menu command or a click).
#define ON_COMMAND(id, fn) ON_CONTROL(0, id, fn)
// void fn(): WM_COMMAND with the id and the given notification code.
#define ON_CONTROL(code, id, fn)                                                       \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id),                       \
     [](CWnd* w, WPARAM, LPARAM, LRESULT*) -> bool { AFX_MAP_SELF(w)->fn(); return true; }},
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)

// void fn(NMHDR*, LRESULT*): WM_NOTIFY from the control id with the code.
#define ON_NOTIFY(code, id, fn)                                                        \
    {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id),                        \
     [](CWnd* w, WPARAM, LPARAM l, LRESULT* r) -> bool {                               \
         AFX_MAP_SELF(w)->fn(reinterpret_cast<NMHDR*>(l), r); return true; }},
// void fn(NMHDR*, LRESULT*): the control's own notification, reflected from its parent.
#define ON_NOTIFY_REFLECT(code, fn)                                                    \
    {WM_REFLECT_NOTIFY, static_cast<UINT>(code), 0,                                    \
     [](CWnd* w, WPARAM, LPARAM l, LRESULT* r) -> bool {                               \
         AFX_MAP_SELF(w)->fn(reinterpret_cast<NMHDR*>(l), r); return true; }},

// LRESULT fn(WPARAM, LPARAM): any window message, user messages among them.
#define ON_MESSAGE(message, fn)                                                        \
    {static_cast<UINT>(message), 0, 0,                                                 \
     [](CWnd* w, WPARAM p, LPARAM l, LRESULT* r) -> bool { *r = AFX_MAP_SELF(w)->fn(p, l); return true; }},

// BOOL OnNcCreate(CREATESTRUCTA*)
#define ON_WM_NCCREATE()                                                               \
    {WM_NCCREATE, 0, 0, [](CWnd* w, WPARAM, LPARAM l, LRESULT* r) -> bool {            \
         *r = AFX_MAP_SELF(w)->OnNcCreate(reinterpret_cast<CREATESTRUCTA*>(l)); return true; }},
// int OnCreate(CREATESTRUCTA*)
#define ON_WM_CREATE()                                                                 \
    {WM_CREATE, 0, 0, [](CWnd* w, WPARAM, LPARAM l, LRESULT* r) -> bool {              \
         *r = AFX_MAP_SELF(w)->OnCreate(reinterpret_cast<CREATESTRUCTA*>(l)); return true; }},
// void OnPaint()
#define ON_WM_PAINT()                                                                  \
    {WM_PAINT, 0, 0, [](CWnd* w, WPARAM, LPARAM, LRESULT* r) -> bool {                 \
         AFX_MAP_SELF(w)->OnPaint(); *r = 0; return true; }},
// BOOL OnHelpInfo(HELPINFO*)
#define ON_WM_HELPINFO()                                                               \
    {WM_HELP, 0, 0, [](CWnd* w, WPARAM, LPARAM l, LRESULT* r) -> bool {                \
         *r = AFX_MAP_SELF(w)->OnHelpInfo(reinterpret_cast<HELPINFO*>(l)); return true; }},
// HBRUSH OnCtlColor(HDC, HWND hWndCtrl, UINT nCtlColor): every WM_CTLCOLOR* message;
// nCtlColor is the CTLCOLOR_* kind.
#define AFX_CTLCOLOR_ENTRY(message, kind)                                              \
    {message, 0, 0, [](CWnd* w, WPARAM p, LPARAM l, LRESULT* r) -> bool {              \
         *r = reinterpret_cast<LRESULT>(AFX_MAP_SELF(w)->OnCtlColor(                   \
             reinterpret_cast<HDC>(p), reinterpret_cast<HWND>(l), kind)); return true; }},
#define ON_WM_CTLCOLOR()                                                               \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORMSGBOX, CTLCOLOR_MSGBOX)                              \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLOREDIT, CTLCOLOR_EDIT)                                  \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORLISTBOX, CTLCOLOR_LISTBOX)                            \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORBTN, CTLCOLOR_BTN)                                    \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORDLG, CTLCOLOR_DLG)                                    \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORSCROLLBAR, CTLCOLOR_SCROLLBAR)                        \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORSTATIC, CTLCOLOR_STATIC)
