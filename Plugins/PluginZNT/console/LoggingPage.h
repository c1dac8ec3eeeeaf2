// CLoggingPage: whether the plug-in writes event lines to the host's log at all, and which
// kinds of event it writes.
#pragma once

#include "Plugins/PluginZNT/console/PluginPage.h"

class CLoggingPage : public CPluginPage {
public:
    // The switches as the application object holds them now.
    CLoggingPage();

    bool Apply() override;

    int m_bRequestBlocked;
    int m_bDatabaseUpdates;
    int m_bConfigChanges;
    int m_nLogging;  // 0 "do not log", 1 "log these events"
    int m_bDebug;
    int m_bRequestAllowed;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The event boxes are enabled exactly while "log these events" is chosen; they keep
    // their states either way.
    void OnLoggingRadio();

    DECLARE_MESSAGE_MAP()
};
