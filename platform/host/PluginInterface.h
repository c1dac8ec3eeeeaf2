// CPluginInterface: one scanning interface of the plug-in, given back when it goes.
#pragma once

#include "platform/host/PluginModule.h"

class CPluginInterface {
public:
    // Null when the plug-in could not create one; test with the bool conversion.
    explicit CPluginInterface(const PluginExports& exports)
        : m_pfnRelease(exports.PlugReleaseInterface), m_p(exports.PlugFabricateInterface()) {}
    ~CPluginInterface() {
        if (m_p) m_pfnRelease(m_p);
    }
    CPluginInterface(const CPluginInterface&) = delete;
    CPluginInterface& operator=(const CPluginInterface&) = delete;

    explicit operator bool() const { return m_p != nullptr; }
    IDataScanningInterface* Get() const { return m_p; }
    IDataScanningInterface* operator->() const { return m_p; }

private:
    decltype(&::PlugReleaseInterface) m_pfnRelease;
    IDataScanningInterface* m_p;
};
