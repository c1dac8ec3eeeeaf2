// CPluginApp's HTML help: the help control, the help file's path and the contexts by dialog.
#include "Plugins/PluginZNT/PluginModule.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "common/ModulePath.h"
#include "framework/SystemLibrary.h"
#include "framework/Wnd.h"

namespace {

const char kHelpControl[] = "hhctrl.ocx";
const WORD kHtmlHelpOrdinal = 14;  // the ANSI HTML Help function
const UINT kHelpContextCommand = 15;  // HH_HELP_CONTEXT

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
    // Without the module, the program's folder would be taken instead.
    HMODULE hModule = FindPluginModule();
    if (!hModule) return std::string();
    const std::string folder = GetModuleFolder(hModule);
    return folder.empty() ? folder : folder + "Znt.chm";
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

DWORD CPluginApp::DialogHelpContext(DWORD dwDialogId) {
    for (const DialogHelp& entry : kDialogHelp)
        if (entry.dwDialogId == dwDialogId) return entry.dwContext;
    return 0;
}

void CPluginApp::WinHelp(DWORD_PTR dwData, UINT) {
    const DWORD dwHelp = static_cast<DWORD>(dwData);
    const DWORD dwDialogId = dwHelp > kResourceHelpBase ? dwHelp - kResourceHelpBase : dwHelp - kCommandHelpBase;
    if (DWORD dwContext = DialogHelpContext(dwDialogId)) ShowHelp(dwContext);
}
