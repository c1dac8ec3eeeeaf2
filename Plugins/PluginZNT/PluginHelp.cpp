// CPluginApp's HTML help: the help control, the help file's path and the contexts by dialog.
#include <cstdlib>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "framework/SystemLibrary.h"
#include "framework/Wnd.h"

namespace {

const char kHelpControl[] = "hhctrl.ocx";
const WORD kHtmlHelpOrdinal = 14;  // the ANSI HTML Help function
const UINT kHelpContextCommand = 15;  // HH_HELP_CONTEXT
const char kModuleFile[] = "PluginZNT.dll";
const DWORD kResourceHelpBase = 0x20000;
const DWORD kCommandHelpBase = 0x10000;

struct DialogHelp {
    DWORD dwDialogId;
    DWORD dwContext;
};

const DialogHelp kDialogHelp[] = {
    {102, 6020}, {107, 6020}, {103, 6010}, {104, 6050}, {113, 6050}, {110, 6040},
    {111, 6030}, {117, 6030}, {120, 6060}, {122, 6070}, {123, 6090}, {146, 6090},
};

// "<drive><folder>Znt.chm" of the loaded plug-in module; empty when it cannot be read.
std::string HelpFileNextToModule() {
    // Without the module, GetModuleFileName would name the program instead.
    HMODULE hModule = ::GetModuleHandleA(kModuleFile);
    if (!hModule) return std::string();
    char szPath[MAX_PATH];
    DWORD cch = ::GetModuleFileNameA(hModule, szPath, MAX_PATH);
    if (cch == 0 || cch >= MAX_PATH) return std::string();  // a cut name would point elsewhere
    char szDrive[_MAX_DRIVE], szFolder[_MAX_DIR];
    _splitpath(szPath, szDrive, szFolder, nullptr, nullptr);
    return std::string(szDrive) + szFolder + "Znt.chm";
}

}  // namespace

HWND CPluginApp::ShowHelp(DWORD dwContext) {
    if (!m_hHtmlHelp) {
        // The system's control only: the search path could hand over a planted file.
        m_hHtmlHelp.Reset(AfxLoadSystemLibrary(kHelpControl));
        if (!m_hHtmlHelp) return nullptr;
    }
    if (!m_pfnHtmlHelp) {
        m_pfnHtmlHelp = reinterpret_cast<HtmlHelpFunc>(
            reinterpret_cast<void*>(::GetProcAddress(m_hHtmlHelp.Get(), MAKEINTRESOURCEA(kHtmlHelpOrdinal))));
        if (!m_pfnHtmlHelp) return nullptr;
    }
    if (m_strHelpFile.empty()) m_strHelpFile = HelpFileNextToModule();
    if (m_strHelpFile.empty()) return nullptr;
    HWND hOwner = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    return m_pfnHtmlHelp(hOwner, m_strHelpFile.c_str(), kHelpContextCommand, dwContext);
}

void CPluginApp::WinHelp(DWORD_PTR dwData, UINT) {
    const DWORD dwHelp = static_cast<DWORD>(dwData);
    const DWORD dwDialogId = dwHelp > kResourceHelpBase ? dwHelp - kResourceHelpBase : dwHelp - kCommandHelpBase;
    for (const DialogHelp& entry : kDialogHelp)
        if (entry.dwDialogId == dwDialogId) {
            ShowHelp(entry.dwContext);
            return;
        }
}
