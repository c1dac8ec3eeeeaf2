/*
 * Runs the plug-in from load to stop: the constructor loads the module, starts it and hands over
 * the users, and the destructor stops it. Interfaces from NewInterface write to the session's
 * sink, so they must be destroyed before the session.
 */
#include "platform/host/HostSession.h"

#include <cstdio>

#include "platform/host/HostCodeNames.h"
#include "platform/host/HostError.h"
#include "platform/host/HostFolder.h"
#include "platform/host/HostRegistry.h"

namespace {

constexpr DWORD kHostApiVersion = 2;
const char kPluginFile[] = "PluginZNT.dll";

}  // namespace

CHostSession::CHostSession(const CHostUserFile* pUsers, HostInstance instance)
    : m_module(HostFolder() + kPluginFile) {
    Start(instance);
    try {
        if (pUsers) HandOverUsers(*pUsers);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the started plug-in is
        // stopped here, before the module member is unloaded.
        Exports().PlugStop();
        throw;
    }
}

CHostSession::~CHostSession() {
    if (m_bStarted) Exports().PlugStop();
}

void CHostSession::Start(HostInstance instance) {
    const PluginExports& plug = Exports();
    DWORD dwPluginVersion = plug.PlugApiVersion(kHostApiVersion);
    // Newer plug-ins pass: 2 and 3 go on, 1 throws before the registry is touched or the plug-in
    // started.
    if (dwPluginVersion < kHostApiVersion)
        throw CHostError("the plug-in speaks interface version " + std::to_string(dwPluginVersion) +
                         "; this host needs " + std::to_string(kHostApiVersion));
    std::printf("host: plug-in %s, interface version %lu, mode %d\n", plug.PlugDisplayName(),
                static_cast<unsigned long>(dwPluginVersion), plug.PlugMode());
    // Written before PlugStart, so the value is already there when the plug-in starts.
    AnnounceSessionLogging();
    if (!plug.PlugStart(instance == HostInstance::kConsole ? 1 : 0, 0)) throw CHostError("PlugStart failed");
    m_bStarted = true;
}

std::unique_ptr<CPluginInterface> CHostSession::NewInterface() {
    auto plugin = std::make_unique<CPluginInterface>(Exports());
    if (!*plugin) throw CHostError("PlugFabricateInterface gave no interface");
    (*plugin)->SetLogSink(&m_sink);
    return plugin;
}

void CHostSession::HandOverUsers(const CHostUserFile& users) {
    // The temporary interface lives until the end of this statement, long enough for the call.
    DWORD dwResult = NewInterface()->Get()->SetUserList(users.List());
    if (dwResult != DSA_OK) throw CHostError("SetUserList returned " + DescribeHostCode(dwResult));
}

void CHostSession::RequireReadyEngine() {
    DWORD dwStatus = NewInterface()->Get()->CheckStatus(0);
    if (dwStatus != DSA_OK)
        throw CHostError("the plug-in's engine is not ready: CheckStatus returned " + DescribeHostCode(dwStatus));
}
