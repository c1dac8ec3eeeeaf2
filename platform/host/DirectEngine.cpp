/*
 * Binds one export of the engine library and forwards scans to it directly, with the module held
 * for the object's lifetime.
 */
#include "platform/host/DirectEngine.h"

#include "platform/host/HostError.h"

// m_module is initialised from m_strPath, so the class must keep declaring m_strPath first.
CDirectEngine::CDirectEngine(const std::string& strEngineFolder)
    : m_strPath(strEngineFolder + "znte8.dll"),
      m_module(::LoadLibraryExA(m_strPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
    if (!m_module)
        throw CHostError("cannot load " + m_strPath + " (error " + std::to_string(::GetLastError()) + ")");
    FARPROC p = ::GetProcAddress(m_module.Get(), "zntef07");
    if (!p) throw CHostError(m_strPath + " does not export zntef07");
    m_pfnScanMemory = reinterpret_cast<EngineScanMemoryFn>(reinterpret_cast<void*>(p));
}

// Only the data and flags vary between calls; the other inputs are fixed.
HRESULT CDirectEngine::ScanMemory(const BYTE* pData, DWORD cbData, DWORD dwFlags, EngineResultRecord* pResult) {
    return m_pfnScanMemory(pData, cbData, 4, dwFlags, 1, 0xFFFFFFFF, nullptr, nullptr, pResult);
}
