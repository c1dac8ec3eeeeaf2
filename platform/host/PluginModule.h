// CPluginModule: the plug-in DLL loaded at run time, with its eight exports bound by name.
#pragma once

#include <windows.h>

#include <string>

#include "framework/UniqueHandle.h"
#include "sdk/host/DataScanningInterface.h"
#include "sdk/host/PluginExports.h"

// The plug-in's entry points, bound by name.
struct PluginExports {
    decltype(&::PlugFabricateInterface) PlugFabricateInterface = nullptr;
    decltype(&::PlugReleaseInterface) PlugReleaseInterface = nullptr;
    decltype(&::PlugStart) PlugStart = nullptr;
    decltype(&::PlugStop) PlugStop = nullptr;
    decltype(&::PlugMode) PlugMode = nullptr;
    decltype(&::PlugApiVersion) PlugApiVersion = nullptr;
    decltype(&::PlugDisplayName) PlugDisplayName = nullptr;
    decltype(&::PlugSupportsService) PlugSupportsService = nullptr;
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
