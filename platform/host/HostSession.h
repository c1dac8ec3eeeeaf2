// CHostSession: the host's life with one plug-in, from loading and starting it as the
// service to stopping and unloading it.
#pragma once

#include <memory>
#include <string>

#include "platform/host/ConsoleLogSink.h"
#include "platform/host/HostUserFile.h"
#include "platform/host/PluginInterface.h"
#include "platform/host/PluginModule.h"

// Which instance of the plug-in a host process runs: the service scans, the console shows
// the configuration dialog.
enum class HostInstance { kService, kConsole };

class CHostSession {
public:
    // Loads PluginZNT.dll from the host's folder, passes the version gate, announces the
    // session logging, starts the plug-in as that instance on a first run and hands it the
    // user list when one is given. Throws CHostError when any step fails.
    explicit CHostSession(const CHostUserFile* pUsers, HostInstance instance = HostInstance::kService);
    ~CHostSession();  // stops the plug-in; the module is unloaded after it
    CHostSession(const CHostSession&) = delete;
    CHostSession& operator=(const CHostSession&) = delete;

    const PluginExports& Exports() const { return m_module.Exports(); }
    IHostLogSink* Sink() { return &m_sink; }
    // Throws CHostError unless the plug-in's engine reports ready.
    void RequireReadyEngine();
    // A new scanning interface writing to the host's sink; throws CHostError when the
    // plug-in gives none.
    std::unique_ptr<CPluginInterface> NewInterface();

private:
    void Start(HostInstance instance);
    void HandOverUsers(const CHostUserFile& users);

    CConsoleLogSink m_sink;  // outlives the module, which may hold it until unloaded
    CPluginModule m_module;
    bool m_bStarted = false;
};
