// The application object's HTML help: the help control from the system folder, its export
// number 14 called with the owner, the help file next to the plug-in module, command 15 and
// the context of the dialog; every failed step tried again on the next request.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "ConfigDialog.h"
#include "GuiDriver.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "framework/Wnd.h"
#include "probe/ProbeHelp.h"
#include "sdk/host/HostCodes.h"

namespace {

// Set in the child run that has the probe in the system folder and loads it as native.
const char kProbeRunVariable[] = "ZNT_HELP_PROBE_RUN";
constexpr DWORD kChildLimitMs = 60000;

std::string ExeFolder() {
    char szPath[MAX_PATH];
    DWORD n = ::GetModuleFileNameA(nullptr, szPath, MAX_PATH);
    std::string folder(szPath, n);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

std::string StageFolder() {
    std::string relative = ZNT_STAGE_FROM_HELP_TESTS;
    for (char& c : relative)
        if (c == '/') c = '\\';
    char szFull[MAX_PATH];
    DWORD n = ::GetFullPathNameA((ExeFolder() + relative).c_str(), MAX_PATH, szFull, nullptr);
    return std::string(szFull, n) + "\\";
}

std::string SystemHelpControl() {
    char szFolder[MAX_PATH];
    UINT n = ::GetSystemDirectoryA(szFolder, MAX_PATH);
    return std::string(szFolder, n) + "\\hhctrl.ocx";
}

// The application object as constructed: no control, no function, no path.
void ForgetHelp() {
    theApp.m_hHtmlHelp.Reset();
    theApp.m_pfnHtmlHelp = nullptr;
    theApp.m_strHelpFile.clear();
    theApp.m_pMainWnd = nullptr;
}

// The staged plug-in loaded for its module name, which the help file is found by.
class CStagedPluginModule {
public:
    CStagedPluginModule() : m_hModule(::LoadLibraryA((StageFolder() + "PluginZNT.dll").c_str())) {}
    ~CStagedPluginModule() {
        if (m_hModule) ::FreeLibrary(m_hModule);
    }
    CStagedPluginModule(const CStagedPluginModule&) = delete;
    CStagedPluginModule& operator=(const CStagedPluginModule&) = delete;
    HMODULE Get() const { return m_hModule; }

private:
    HMODULE m_hModule;
};

// The system's help control, and the probe in its place for the life of this object: the
// original is renamed aside (a loaded module may be renamed, not overwritten) and back.
class CProbeInSystemFolder {
public:
    CProbeInSystemFolder() : m_strControl(SystemHelpControl()), m_strOriginal(m_strControl + ".original") {
        // Left behind by a run that was killed: the original comes back first.
        if (::GetFileAttributesA(m_strOriginal.c_str()) != INVALID_FILE_ATTRIBUTES)
            ::MoveFileExA(m_strOriginal.c_str(), m_strControl.c_str(), MOVEFILE_REPLACE_EXISTING);
        m_bPlaced = ::MoveFileExA(m_strControl.c_str(), m_strOriginal.c_str(), 0) &&
                    ::CopyFileA((ExeFolder() + "probe\\hhctrl.ocx").c_str(), m_strControl.c_str(), TRUE);
    }
    ~CProbeInSystemFolder() {
        const std::string aside = m_strControl + ".probe";
        ::MoveFileExA(m_strControl.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING);
        ::MoveFileExA(m_strOriginal.c_str(), m_strControl.c_str(), 0);
        ::DeleteFileA(aside.c_str());
    }
    CProbeInSystemFolder(const CProbeInSystemFolder&) = delete;
    CProbeInSystemFolder& operator=(const CProbeInSystemFolder&) = delete;

    bool Placed() const { return m_bPlaced; }
    const std::string& Control() const { return m_strControl; }

private:
    std::string m_strControl;
    std::string m_strOriginal;
    bool m_bPlaced = false;
};

// Wine's load order for this program's own processes: hhctrl.ocx as native, that is the
// file in the system folder, for the life of this object. (A child's environment does not
// reach Wine's load order; the per-program registry key does.)
class CNativeHelpControl {
public:
    CNativeHelpControl() {
        char szExe[MAX_PATH];
        DWORD n = ::GetModuleFileNameA(nullptr, szExe, MAX_PATH);
        std::string exe(szExe, n);
        m_strKey = "Software\\Wine\\AppDefaults\\" + exe.substr(exe.find_last_of('\\') + 1);
        m_bSet = ::RegSetKeyValueA(HKEY_CURRENT_USER, (m_strKey + "\\DllOverrides").c_str(), "hhctrl.ocx", REG_SZ,
                                   "native", 7) == ERROR_SUCCESS;
    }
    ~CNativeHelpControl() { ::RegDeleteTreeA(HKEY_CURRENT_USER, m_strKey.c_str()); }
    CNativeHelpControl(const CNativeHelpControl&) = delete;
    CNativeHelpControl& operator=(const CNativeHelpControl&) = delete;
    bool Set() const { return m_bSet; }

private:
    std::string m_strKey;
    bool m_bSet;
};

// Runs this program's probe tests in a child; its output goes to ours.
DWORD RunProbeChild() {
    ::SetEnvironmentVariableA(kProbeRunVariable, "1");
    char szExe[MAX_PATH];
    ::GetModuleFileNameA(nullptr, szExe, MAX_PATH);
    std::string commandLine = std::string("\"") + szExe + "\" --gtest_filter=HelpProbe.*";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    DWORD dwExit = 0xFFFFFFFF;
    if (::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        if (::WaitForSingleObject(process.hProcess, kChildLimitMs) == WAIT_TIMEOUT)
            ::TerminateProcess(process.hProcess, 3);
        ::GetExitCodeProcess(process.hProcess, &dwExit);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    ::SetEnvironmentVariableA(kProbeRunVariable, nullptr);
    return dwExit;
}

TEST(HtmlHelp, ProbeControlInTheSystemFolder) {
    if (std::getenv(kProbeRunVariable)) GTEST_SKIP() << "the child run only holds the probe tests";
    DWORD dwExit;
    {
        CProbeInSystemFolder probe;
        ASSERT_TRUE(probe.Placed()) << probe.Control() << " (error " << ::GetLastError() << ")";
        CNativeHelpControl native;
        ASSERT_TRUE(native.Set());
        dwExit = RunProbeChild();
    }
    EXPECT_EQ(0u, dwExit) << "the probe tests failed or hung (exit code 3 after the time limit)";
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((SystemHelpControl() + ".original").c_str()))
        << "the system's control is back in place";
}

// Wine's own control shows no viewer for a help file that is not there: the request must
// come back at once with no help window, and leave nothing open that waits for the user.
TEST(HtmlHelp, SystemControlWithoutHelpFileReturnsAtOnce) {
    if (std::getenv(kProbeRunVariable)) GTEST_SKIP() << "runs with the system's control";
    ForgetHelp();
    CStagedPluginModule plugin;
    ASSERT_NE(nullptr, plugin.Get());
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((StageFolder() + "Znt.chm").c_str()));

    HWND hResult = PROBE_HELP_WINDOW;
    gui::RunWithinLimit([&] { hResult = theApp.ShowHelp(6020); });
    EXPECT_EQ(nullptr, hResult);
    EXPECT_NE(nullptr, theApp.m_pfnHtmlHelp) << "the system's control has its function 14";
    EXPECT_EQ(StageFolder() + "Znt.chm", theApp.m_strHelpFile);
    ForgetHelp();
}

// In the child: the probe is the system folder's hhctrl.ocx, loaded as native.
class HelpProbe : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv(kProbeRunVariable)) GTEST_SKIP() << "runs in the child with the probe in place";
        ForgetHelp();
    }
    void TearDown() override { ForgetHelp(); }

    static const ProbeHelpCall& LastCall() {
        auto pfn = reinterpret_cast<ProbeLastHelpCallFunc>(
            reinterpret_cast<void*>(::GetProcAddress(theApp.m_hHtmlHelp.Get(), "ProbeLastHelpCall")));
        static const ProbeHelpCall none = {};
        return pfn ? *pfn() : none;
    }
    static LONG Calls() { return theApp.m_hHtmlHelp ? LastCall().nCalls : 0; }
};

TEST_F(HelpProbe, OpensTheHelpFileNextToTheModuleAtTheContext) {
    CStagedPluginModule plugin;
    ASSERT_NE(nullptr, plugin.Get());
    HWND hOwner = ::CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CWnd mainWnd(hOwner);

    for (CWnd* pMain : {static_cast<CWnd*>(nullptr), &mainWnd}) {
        theApp.m_pMainWnd = pMain;
        EXPECT_EQ(PROBE_HELP_WINDOW, theApp.ShowHelp(6070));
        const ProbeHelpCall& call = LastCall();
        EXPECT_EQ(pMain ? hOwner : nullptr, call.hOwner);
        EXPECT_EQ(StageFolder() + "Znt.chm", call.szFile);
        EXPECT_EQ(15u, call.uCommand);
        EXPECT_EQ(6070u, call.dwData);
    }
    EXPECT_EQ(2, Calls());
    theApp.m_pMainWnd = nullptr;
    ::DestroyWindow(hOwner);
}

TEST_F(HelpProbe, EachFailedStepIsTriedAgain) {
    const std::string control = SystemHelpControl(), aside = control + ".away";
    // No control in the system folder: no help, and nothing kept. A control planted next to
    // the program, where the search path would look first, is not taken either.
    const std::string planted = ExeFolder() + "hhctrl.ocx";
    ASSERT_TRUE(::MoveFileExA(control.c_str(), aside.c_str(), 0));
    ASSERT_TRUE(::CopyFileA(aside.c_str(), planted.c_str(), FALSE));
    EXPECT_EQ(nullptr, theApp.ShowHelp(6020));
    EXPECT_EQ(nullptr, theApp.m_hHtmlHelp.Get());
    if (theApp.m_hHtmlHelp) ForgetHelp();
    EXPECT_TRUE(::DeleteFileA(planted.c_str()));
    ASSERT_TRUE(::MoveFileExA(aside.c_str(), control.c_str(), 0));

    // The control is back, but no module of the plug-in's name is loaded: no path, no call.
    ASSERT_EQ(nullptr, ::GetModuleHandleA("PluginZNT.dll"));
    EXPECT_EQ(nullptr, theApp.ShowHelp(6020));
    ASSERT_NE(nullptr, theApp.m_hHtmlHelp.Get());
    EXPECT_NE(nullptr, theApp.m_pfnHtmlHelp);
    EXPECT_EQ("", theApp.m_strHelpFile);
    EXPECT_EQ(0, Calls());

    CStagedPluginModule plugin;
    EXPECT_EQ(PROBE_HELP_WINDOW, theApp.ShowHelp(6020));
    EXPECT_EQ(StageFolder() + "Znt.chm", LastCall().szFile);
    EXPECT_EQ(1, Calls());
}

TEST_F(HelpProbe, WinHelpOpensTheContextOfTheDialog) {
    CStagedPluginModule plugin;
    const struct {
        DWORD dwHelpData;
        DWORD dwContext;  // 0: no help
    } cases[] = {
        {0x20000 + 122, 6070},  // F1 on the Logging page
        {0x10000 + 111, 6030},  // a command of the Settings page
        {0x20000 + 102, 6020}, {0x20000 + 107, 6020}, {0x20000 + 103, 6010}, {0x20000 + 104, 6050},
        {0x20000 + 113, 6050}, {0x20000 + 110, 6040}, {0x20000 + 117, 6030}, {0x20000 + 120, 6060},
        {0x20000 + 123, 6090}, {0x20000 + 146, 6090},
        {0x20000, 0},        // not above 0x20000: the id is 0x10000
        {0x20000 + 145, 0},  // the Edit Override dialog
        {0x20000 + 121, 0},  // a virus-list page
        {0x10000, 0},
    };
    for (const auto& c : cases) {
        const LONG nBefore = Calls();
        theApp.WinHelp(c.dwHelpData, HELP_CONTEXT);
        if (c.dwContext) {
            EXPECT_EQ(nBefore + 1, Calls()) << std::hex << c.dwHelpData;
            EXPECT_EQ(c.dwContext, LastCall().dwData) << std::hex << c.dwHelpData;
            EXPECT_EQ(15u, LastCall().uCommand);
        } else {
            EXPECT_EQ(nBefore, Calls()) << std::hex << c.dwHelpData;
        }
    }
}

// The configuration dialog's Help button and F1 reach the control with the context of the
// page that is shown.
TEST_F(HelpProbe, DialogsHelpButtonAndF1OpenTheShownPagesContext) {
    CStagedPluginModule plugin;
    theApp.m_bSessionLoggingCapable = 1;  // with the Logging page
    const DWORD dwResult = console::ShowConfiguration([](HWND hDialog) {
        ASSERT_NE(nullptr, console::ShowPage(hDialog, "Logging", IDC_LOGGING_ON));
        gui::Click(hDialog, IDC_CONFIG_HELP);
        EXPECT_TRUE(gui::WaitUntil([] { return Calls() == 1; }));
        EXPECT_EQ(6070u, LastCall().dwData);

        HWND hPage = console::ShowPage(hDialog, "Settings", IDC_SETTINGS_ARCHIVES);
        ASSERT_NE(nullptr, hPage);
        gui::FocusControl(::GetDlgItem(hPage, IDC_SETTINGS_ARCHIVES));
        EXPECT_TRUE(gui::PressKeys({}, VK_F1, [] { return Calls() == 2; }));
        EXPECT_EQ(6030u, LastCall().dwData);
        EXPECT_EQ(15u, LastCall().uCommand);
    });
    theApp.m_bSessionLoggingCapable = 0;
    EXPECT_EQ(DSA_ERROR_CANCELLED, dwResult) << "the dialog goes on after help and ends by its close box";
}

// The advanced response dialog's own Help button: the Settings context, and the dialog stays.
TEST_F(HelpProbe, AdvancedResponseHelpButtonOpensTheSettingsContext) {
    CStagedPluginModule plugin;
    console::ShowConfiguration([](HWND hDialog) {
        HWND hSettings = console::ShowPage(hDialog, "Settings", IDC_SETTINGS_ADVANCED);
        ASSERT_NE(nullptr, hSettings);
        gui::SelectEntry(hSettings, IDC_SETTINGS_ACTION, 2);  // "Custom"
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::IsEnabled(hSettings, IDC_SETTINGS_ADVANCED); }));
        gui::Click(hSettings, IDC_SETTINGS_ADVANCED);
        HWND hAdvanced = gui::WaitForWindow("#32770", "Advanced Response Configuration");
        ASSERT_NE(nullptr, hAdvanced);
        ASSERT_TRUE(gui::WaitUntil([&] { return ::IsWindowVisible(hAdvanced) != FALSE; }));

        gui::Click(hAdvanced, ID_HELP);
        EXPECT_TRUE(gui::WaitUntil([] { return Calls() == 1; }));
        EXPECT_EQ(6030u, LastCall().dwData);
        EXPECT_EQ(15u, LastCall().uCommand);
        EXPECT_TRUE(::IsWindow(hAdvanced)) << "help leaves the dialog open";

        gui::Click(hAdvanced, IDC_ADVANCED_CANCEL);
        EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hAdvanced); }));
    });
}

TEST_F(HelpProbe, EveryPagesHelpButtonContext) {
    CStagedPluginModule plugin;
    theApp.m_bSessionLoggingCapable = 1;
    theApp.m_virusLists[0] = {"EICAR-Test"};  // so that the virus-list pages are there
    const struct {
        const char* pszCaption;
        int nControlId;
        DWORD dwContext;
    } pages[] = {
        {"Info", IDC_INFO_STATUS, 6020},          {"Settings", IDC_SETTINGS_ARCHIVES, 6030},
        {"Scanning rules", IDC_RULES_LIST, 6010}, {"User setup", IDC_USERS_LIST, 6040},
        {"Custom responses", IDC_RESPONSE_BODY, 6060}, {"Quick scan", IDC_QUICK_FOLDER, 6050},
        {"Updates", IDC_PROXY_USE, 6090},         {"Logging", IDC_LOG_DEBUG, 6070},
        {"Virus List: 123", IDC_VIRUS_LIST, 0},
    };
    console::ShowConfiguration([&](HWND hDialog) {
        for (const auto& page : pages) {
            ASSERT_NE(nullptr, console::ShowPage(hDialog, page.pszCaption, page.nControlId)) << page.pszCaption;
            const LONG nBefore = Calls();
            gui::Click(hDialog, IDC_CONFIG_HELP);
            EXPECT_TRUE(gui::WaitUntil([&] { return Calls() == nBefore + 1; })) << page.pszCaption;
            EXPECT_EQ(page.dwContext, LastCall().dwData) << page.pszCaption;
        }
    });
    theApp.m_virusLists[0].clear();
    theApp.m_bSessionLoggingCapable = 0;
}

}  // namespace
