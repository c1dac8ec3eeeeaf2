// CPluginModule: the plug-in DLL loaded at run time, with its eight exports bound by name.
#pragma once

#include <windows.h>

#include <string>

#include "sdk/host/DataScanningInterface.h"
#include "common/UniqueHandle.h"

// The host's entry points into a plug-in: the C calling convention, undecorated names.
struct PluginExports {
    IDataScanningInterface*(__cdecl* PlugFabricateInterface)() = nullptr;
    int(__cdecl* PlugReleaseInterface)(IDataScanningInterface* pInterface) = nullptr;
    int(__cdecl* PlugStart)(int nConsole, int nNotFirstRun) = nullptr;
    int(__cdecl* PlugStop)() = nullptr;
    int(__cdecl* PlugMode)() = nullptr;
    DWORD(__cdecl* PlugApiVersion)(DWORD dwHostVersion) = nullptr;
    const char*(__cdecl* PlugDisplayName)() = nullptr;
    bool(__cdecl* PlugSupportsService)(int nService) = nullptr;
};

class CPluginModule {
public:
    // Loads the module and binds every export; throws CHostError naming what failed.
    explicit CPluginModule(const std::string& strPath);

    const PluginExports& Exports() const { return m_exports; }
    HMODULE Handle() const { return m_module.Get(); }

private:
    template <class F>
    void Bind(F& pfn, const char* pszName);

    std::string m_strPath;
    CUniqueModule m_module;
    PluginExports m_exports;
};
