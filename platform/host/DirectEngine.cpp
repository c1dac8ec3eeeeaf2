#include "platform/host/DirectEngine.h"

#include "platform/host/HostError.h"

namespace {

constexpr DWORD kInitialiseFlags = 0x05;  // heuristics off, as the plug-in's default

// The scans run synchronously and report through the record; the callback has nothing to do.
int __cdecl IgnoreCallback(DWORD, DWORD, DWORD, const char*, const char*, DWORD, DWORD, void*) { return 0; }

}  // namespace

CDirectEngine::CDirectEngine(const std::string& strEngineFolder)
    : m_strPath(strEngineFolder + "znte8.dll"),
      m_module(::LoadLibraryExA(m_strPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
    if (!m_module)
        throw CHostError("cannot load " + m_strPath + " (error " + std::to_string(::GetLastError()) + ")");
    Bind(m_pfnInitialise, "zntef53");
    Bind(m_pfnScanMemory, "zntef07");
    Bind(m_pfnDeinitialise, "zntef03");
}

CDirectEngine::~CDirectEngine() {
    if (m_bInitialised) m_pfnDeinitialise();
}

template <class F>
void CDirectEngine::Bind(F& pfn, const char* pszName) {
    FARPROC p = ::GetProcAddress(m_module.Get(), pszName);
    if (!p) throw CHostError(m_strPath + " does not export " + pszName);
    pfn = reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

HRESULT CDirectEngine::Initialise(const std::string& strBasesFolder) {
    HRESULT hr = m_pfnInitialise(0, strBasesFolder.c_str(), kInitialiseFlags, 1, 10, 0xFFFFFFFF, IgnoreCallback, 0, 1);
    m_bInitialised = m_bInitialised || hr >= 0 || hr == ZNT_E_NO_VALID_BASES;
    return hr;
}

HRESULT CDirectEngine::ScanMemory(const BYTE* pData, DWORD cbData, DWORD dwFlags, EngineResultRecord* pResult) {
    return m_pfnScanMemory(pData, cbData, 4, dwFlags, 1, 0xFFFFFFFF, nullptr, nullptr, pResult);
}
