/*
 * Copies the logging switches from the application object into page members, lets the user edit
 * them, and copies them back in Apply. The radio pair decides whether the event boxes can be
 * clicked. Both the radio handler and Apply first read the controls into the members through
 * UpdateData, and nothing reaches the application object before that read has succeeded.
 */
#include "Plugins/PluginZNT/console/LoggingPage.h"

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "framework/DataExchange.h"

BEGIN_MESSAGE_MAP(CLoggingPage, CPluginPage)
    ON_BN_CLICKED(IDC_LOGGING_OFF, OnLoggingRadio)
    ON_BN_CLICKED(IDC_LOGGING_ON, OnLoggingRadio)
END_MESSAGE_MAP()

namespace {
const int kEventBoxes[] = {IDC_LOG_REQUEST_BLOCKED, IDC_LOG_DATABASE_UPDATES, IDC_LOG_CONFIG_CHANGES, IDC_LOG_DEBUG,
                           IDC_LOG_REQUEST_ALLOWED};
}  // namespace

CLoggingPage::CLoggingPage()
    : CPluginPage(IDD_LOGGING),
      m_bRequestBlocked(theApp.m_bLogRequestBlocked),
      m_bDatabaseUpdates(theApp.m_bLogDatabaseUpdates),
      m_bConfigChanges(theApp.m_bLogConfigChanges),
      m_nLogging(theApp.m_bLoggingEnabled ? 1 : 0),
      m_bDebug(theApp.m_bLogDebug),
      m_bRequestAllowed(theApp.m_bLogRequestAllowed) {
    m_nImage = 15;
}

BOOL CLoggingPage::OnInitDialog() {
    CPluginPage::OnInitDialog();
    // Sets the boxes' first enabled state; it reads the radio pair back from the controls, so it
    // has to follow the base class's set-up.
    OnLoggingRadio();
    return TRUE;
}

void CLoggingPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, IDC_LOG_REQUEST_BLOCKED, m_bRequestBlocked);
    DDX_Check(pDX, IDC_LOG_DATABASE_UPDATES, m_bDatabaseUpdates);
    DDX_Check(pDX, IDC_LOG_REQUEST_ALLOWED, m_bRequestAllowed);
    DDX_Check(pDX, IDC_LOG_CONFIG_CHANGES, m_bConfigChanges);
    DDX_Radio(pDX, IDC_LOGGING_OFF, m_nLogging);
    DDX_Check(pDX, IDC_LOG_DEBUG, m_bDebug);
}

void CLoggingPage::OnLoggingRadio() {
    if (!UpdateData(TRUE)) return;
    for (int id : kEventBoxes) ::EnableWindow(GetDlgItem(id), m_nLogging == 1);
}

bool CLoggingPage::Apply() {
    if (!UpdateData(TRUE)) return false;
    // Any value but 1, such as -1 for no button chosen, stores 0.
    theApp.m_bLoggingEnabled = m_nLogging == 1 ? 1 : 0;
    theApp.m_bLogRequestBlocked = m_bRequestBlocked;
    theApp.m_bLogDatabaseUpdates = m_bDatabaseUpdates;
    theApp.m_bLogConfigChanges = m_bConfigChanges;
    theApp.m_bLogDebug = m_bDebug;
    theApp.m_bLogRequestAllowed = m_bRequestAllowed;
    return true;
}
