#include "EngineTestSupport.h"

#include <cstring>
#include <stdexcept>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/engine/EngineTable.h"
#include "common/LockWrappers.h"

std::wstring ModulePath(HMODULE hModule) {
    wchar_t path[MAX_PATH] = L"";
    DWORD n = ::GetModuleFileNameW(hModule, path, MAX_PATH);
    return std::wstring(path, n);
}

CProbe::CProbe() : m_hModule(::LoadLibraryA((TestFolder("probe") + "znte8.dll").c_str())) {
    Reset = ProbeControl<ProbeResetFn>(m_hModule, "ProbeReset");
    SetReturn = ProbeControl<ProbeSetReturnFn>(m_hModule, "ProbeSetReturn");
    LastCall = ProbeControl<ProbeLastCallFn>(m_hModule, "ProbeLastCall");
    SetVersion = ProbeControl<ProbeSetVersionFn>(m_hModule, "ProbeSetVersion");
    SetBases = ProbeControl<ProbeSetBasesFn>(m_hModule, "ProbeSetBases");
    SetScan = ProbeControl<ProbeSetScanFn>(m_hModule, "ProbeSetScan");
    EventResults = ProbeControl<ProbeEventResultsFn>(m_hModule, "ProbeEventResults");
    Fire = ProbeControl<ProbeFireFn>(m_hModule, "ProbeFire");
    if (!m_hModule || !Reset || !Fire) throw std::runtime_error("the probe engine is missing");
    Reset();
}

CProbe::~CProbe() {
    Reset();  // waits for the probe's scan threads
    ::FreeLibrary(m_hModule);
}

ProbeCall CProbe::Last(const char* pszEntry) {
    ProbeCall call;
    LastCall(pszEntry, &call);
    return call;
}

ProbeScan CProbe::Completing(LONG nKind, const char* pszName) {
    ProbeScan scan = {};
    scan.bFillResult = TRUE;
    scan.nKind = nKind;
    lstrcpynA(scan.szName, pszName, sizeof scan.szName);
    if (*pszName) {
        scan.events[scan.nEvents].dwType = 8;
        lstrcpynA(scan.events[scan.nEvents].szText, pszName, sizeof scan.events[0].szText);
        ++scan.nEvents;
    }
    scan.events[scan.nEvents].dwType = 32;
    scan.events[scan.nEvents].dwCode = DWORD(nKind);
    ++scan.nEvents;
    return scan;
}

void EngineTest::SetUp() {
    ASSERT_EQ(0, g_nEngineRefs);
    ServiceTest::SetUp();
    theApp.m_bLogDebug = 0;
    theApp.m_config.m_nConsoleEngineState = ENGINE_NONE;
}

void EngineTest::TearDown() {
    while (g_nEngineRefs > 0) UnloadEngineLibrary();
    ServiceTest::TearDown();
}

bool EngineTest::InitialiseFrom(const char* pszFolder) {
    theApp.m_config.m_strEngineFolder = TestFolder(pszFolder);
    theApp.m_config.m_strBasesFolder = TestFolder(pszFolder) + "Bases\\";
    theApp.m_bBasesFolderKnown = 1;
    return theApp.InitialiseZanthor();
}
