/*
 * Loads the plug-in DLL and looks up its entry points by name in the constructor, so an object
 * that exists has every pointer set.
 */
#include "platform/host/PluginModule.h"

#include "platform/host/HostError.h"

CPluginModule::CPluginModule(const std::string& strPath)
    : m_strPath(strPath), m_module(::LoadLibraryA(strPath.c_str())) {
    if (!m_module)
        throw CHostError("cannot load " + strPath + " (error " + std::to_string(::GetLastError()) + ")");
    Bind(m_exports.PlugFabricateInterface, "PlugFabricateInterface");
    Bind(m_exports.PlugReleaseInterface, "PlugReleaseInterface");
    Bind(m_exports.PlugStart, "PlugStart");
    Bind(m_exports.PlugStop, "PlugStop");
    Bind(m_exports.PlugMode, "PlugMode");
    Bind(m_exports.PlugApiVersion, "PlugApiVersion");
    Bind(m_exports.PlugDisplayName, "PlugDisplayName");
    Bind(m_exports.PlugSupportsService, "PlugSupportsService");
}

// The name must belong to the pointer passed with it: the cast accepts any address, and a wrong
// pair would be called with the wrong signature.
template <class F>
void CPluginModule::Bind(F& pfn, const char* pszName) {
    FARPROC p = ::GetProcAddress(m_module.Get(), pszName);
    if (!p) throw CHostError(m_strPath + " does not export " + pszName);
    pfn = reinterpret_cast<F>(reinterpret_cast<void*>(p));
}
