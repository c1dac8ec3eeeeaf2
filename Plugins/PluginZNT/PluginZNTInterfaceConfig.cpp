#include "Plugins/PluginZNT/PluginZNTInterface.h"

#include <cmath>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Plugins/PluginZNT/ConfigDialogHook.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/settings/SettingsPlan.h"
#include "Plugins/PluginZNT/settings/SettingsSnapshot.h"
#include "Plugins/PluginZNT/settings/UserList.h"
#include "common/ConfigStream.h"
#include "common/GuardedMemory.h"
#include "common/Log.h"

// The configuration blob: the settings (every instance), then the service's engine report,
// written by a service and read by a console only.

namespace {

// In blob order.
BYTE CPluginConfig::* const kScanOptions[] = {
    &CPluginConfig::m_bScanPacked,    &CPluginConfig::m_bScanArchives,  &CPluginConfig::m_bScanEmailDatabase,
    &CPluginConfig::m_bScanEmailPlain, &CPluginConfig::m_bScanHeuristic, &CPluginConfig::m_bScanRedundant,
};
int CPluginApp::* const kLogSwitches[] = {
    &CPluginApp::m_bSessionLoggingCapable, &CPluginApp::m_bLoggingEnabled,     &CPluginApp::m_bLogRequestBlocked,
    &CPluginApp::m_bLogConfigChanges,      &CPluginApp::m_bLogDatabaseUpdates, &CPluginApp::m_bLogDebug,
    &CPluginApp::m_bLogRequestAllowed,
};

BYTE AsFlag(INT32 value) { return value ? 1 : 0; }

// Whole days, truncated toward zero; a value beyond any date travels as day 0.
DWORD DayNumber(const COleDateTime& date) {
    double days = std::trunc(date.m_dt);
    return std::fabs(days) < 2147483648.0 ? DWORD(INT32(days)) : 0;
}

// The writer's text pointers mean nothing to the reader: they travel as zeros.
UpdaterProxyBlock BlockForBlob(const UpdaterProxyBlock& block) {
    UpdaterProxyBlock sent = block;
    sent.pszAddress = nullptr;
    sent.pszLoginName = nullptr;
    sent.pszPassword = nullptr;
    return sent;
}

void WriteUsers(CConfigWriter& w) {
    w.WriteDWORD(DWORD(g_userList.m_map.size()));
    for (const auto& [name, entry] : g_userList.m_map) {
        w.WriteStdString(entry->m_strName);
        w.WriteByte(AsFlag(entry->m_nState)).WriteByte(AsFlag(entry->m_hostFlag)).WriteByte(AsFlag(entry->m_bGroup));
        w.WriteDWORD(DWORD(entry->m_hostValue));
    }
}

void WriteOverrides(CConfigWriter& w, const std::list<COverride>& overrides) {
    w.WriteDWORD(DWORD(overrides.size()));
    for (const COverride& o : overrides)
        w.WriteStdString(o.m_strLocation).WriteDWORD(DWORD(o.m_nType)).WriteDWORD(DWORD(o.m_nComparison)).WriteByte(
            o.m_bEnabled);
}

void WriteResponses(CConfigWriter& w, const CResponseTemplateMap& responses) {
    w.WriteDWORD(DWORD(responses.m_map.size()));
    for (const auto& [id, t] : responses.m_map) {
        w.WriteDWORD(t.m_id).WriteString(t.m_name);
        w.WriteString(t.FormatTitle(nullptr, 0)).WriteString(t.FormatBody(nullptr, 0));
        w.WriteString(t.FormatTitle(nullptr, 1)).WriteString(t.FormatBody(nullptr, 1));
    }
}

void WriteSettings(CConfigWriter& w) {
    const CPluginConfig& c = theApp.m_config;
    for (int action : c.m_actions) w.WriteDWORD(DWORD(action));
    for (BYTE CPluginConfig::*option : kScanOptions) w.WriteByte(c.*option);
    w.WriteDWORD(DWORD(c.m_nHeuristicLevel)).WriteByte(c.m_bApplyToAllUsers);
    WriteUsers(w);
    WriteOverrides(w, c.m_overrides);
    WriteResponses(w, c.m_responses);
    for (int CPluginApp::*logSwitch : kLogSwitches) w.WriteDWORD(DWORD(theApp.*logSwitch));
    UpdaterProxyBlock block = BlockForBlob(c.m_proxy.m_block);
    w.Write(&block, sizeof block);
    w.WriteStdString(c.m_proxy.m_strAddress).WriteStdString(c.m_proxy.m_strPassword);
    w.WriteStdString(c.m_proxy.m_strLoginName);
}

// The version and record count go as they stood; the date as the refresh finds it.
void WriteEngineReport(CConfigWriter& w) {
    const CPluginConfig& c = theApp.m_config;
    w.WriteDWORD(DWORD(c.m_nEngineState)).WriteStdString(c.m_strEngineFolder).WriteStdString(c.m_strBasesFolder);
    w.WriteStdString(theApp.m_strEngineVersion).WriteDWORD(DWORD(theApp.m_nBasesRecords));
    theApp.Refresh();
    w.WriteDWORD(DayNumber(theApp.m_basesDate)).WriteDWORD(DWORD(c.m_lastError.m_hr));
    w.WriteStdString(c.m_lastError.m_strOperation).WriteStdString(c.m_lastError.m_strMessage);
    w.WriteStdString(theApp.m_strStatus);
}

// What the service answers for a blob that it refuses as damaged.
constexpr DWORD kDamagedConfiguration = DSA_ERROR_FAILED;

void WriteBlob(CConfigWriter& w) {
    WriteSettings(w);
    if (!theApp.m_config.m_bConsole) WriteEngineReport(w);
}

// The least bytes of a row: a user (name length, three bytes, a DWORD), an override (location
// length, two DWORDs, a byte) and a template (its code and five text lengths).
constexpr DWORD kMinUserRow = 4 + 3 + 4;
constexpr DWORD kMinOverrideRow = 4 + 4 + 4 + 1;
constexpr DWORD kMinResponseRow = 4 + 5 * 4;

// A row that read nothing lies wholly past the end of the data, and so would every further
// row: the list ends there whatever its count says, and a blob is read in time linear in
// its length. A count that more rows claim than the rest can hold fails the reader.
template <typename ReadRow>
void ReadRows(CConfigReader& r, DWORD cbMinRow, ReadRow readRow) {
    DWORD count = r.ReadDWORD();
    r.RowsFit(count, cbMinRow);
    for (DWORD i = 0; i < count; ++i) {
        DWORD before = r.GetPosition();
        readRow();
        if (r.GetPosition() == before) return;
    }
}

// What a blob brings, read aside: the live settings change only when it is whole. Exchange
// swaps it with the application's state, so that a second Exchange puts the old state back.
struct CReceivedSettings {
    int actions[ACT_COUNT] = {};
    BYTE scanOptions[std::size(kScanOptions)] = {};
    int nHeuristicLevel = 0;
    BYTE bApplyToAllUsers = 0;
    CUserList users;
    std::list<COverride> overrides;
    CResponseTemplateMap responses;
    int logSwitches[std::size(kLogSwitches)] = {};
    CUpdaterProxy proxy;

    void Exchange() noexcept {
        CPluginConfig& c = theApp.m_config;
        for (int i = 0; i < ACT_COUNT; ++i) std::swap(actions[i], c.m_actions[i]);
        for (size_t i = 0; i < std::size(kScanOptions); ++i) std::swap(scanOptions[i], c.*kScanOptions[i]);
        std::swap(nHeuristicLevel, c.m_nHeuristicLevel);
        std::swap(bApplyToAllUsers, c.m_bApplyToAllUsers);
        g_userList.Swap(users);
        overrides.swap(c.m_overrides);
        responses.m_map.swap(c.m_responses.m_map);
        for (size_t i = 0; i < std::size(kLogSwitches); ++i) std::swap(logSwitches[i], theApp.*kLogSwitches[i]);
        proxy.Swap(c.m_proxy);
    }
};

// The service's engine report as a console receives it.
struct CReceivedEngineReport {
    int nEngineState = 0;
    std::string strEngineFolder;
    std::string strBasesFolder;
    std::string strEngineVersion;
    int nBasesRecords = 0;
    COleDateTime basesDate;
    HRESULT hr = 0;
    std::string strOperation;
    std::string strMessage;
    std::string strStatus;

    void Exchange() noexcept {
        CPluginConfig& c = theApp.m_config;
        std::swap(nEngineState, c.m_nEngineState);
        strEngineFolder.swap(c.m_strEngineFolder);
        strBasesFolder.swap(c.m_strBasesFolder);
        strEngineVersion.swap(theApp.m_strEngineVersion);
        std::swap(nBasesRecords, theApp.m_nBasesRecords);
        std::swap(basesDate, theApp.m_basesDate);
        std::swap(hr, c.m_lastError.m_hr);
        strOperation.swap(c.m_lastError.m_strOperation);
        strMessage.swap(c.m_lastError.m_strMessage);
        strStatus.swap(theApp.m_strStatus);
    }
};

void ReadUser(CConfigReader& r, CUserList& users) {
    std::string name;
    r.ReadStdString(name);
    CUserEntry* entry = users.Find(name.c_str());
    if (!entry) {
        users.Add(name.c_str(), "", 0, 0, 0, 0);
        entry = users.Find(name.c_str());
    }
    entry->m_nState = r.ReadByte();
    entry->m_hostFlag = r.ReadByte();
    entry->m_bGroup = r.ReadByte();
    entry->m_hostValue = r.ReadInt();
}

void ReadOverride(CConfigReader& r, std::list<COverride>& overrides) {
    COverride o;
    r.ReadStdString(o.m_strLocation);
    o.m_nType = r.ReadInt();
    o.m_nComparison = r.ReadInt();
    o.m_bEnabled = r.ReadByte();
    overrides.push_back(std::move(o));
}

void ReadResponse(CConfigReader& r, CResponseTemplateMap& responses) {
    UINT code = r.ReadDWORD();
    CResponseTemplate t(code, r.ReadString());
    t.SetTitle(0, r.ReadString());
    t.SetBody(0, r.ReadString());
    t.SetTitle(1, r.ReadString());
    t.SetBody(1, r.ReadString());
    responses.SetTemplate(code, t);
}

// The received block's text slots hold the writer's pointers: they are replaced by this
// record's own before the block is stored, so it never points outside the record.
void ReadProxy(CConfigReader& r, CUpdaterProxy& proxy) {
    UpdaterProxyBlock received{};
    if (r.Read(&received, sizeof received)) {
        received.pszAddress = proxy.m_strAddress.c_str();
        received.pszLoginName = proxy.m_strLoginName.c_str();
        received.pszPassword = proxy.m_strPassword.c_str();
        proxy.m_block = received;
    }
    proxy.SetAddress(r.ReadString());
    proxy.SetPassword(r.ReadString());
    proxy.SetLoginName(r.ReadString());
}

// The proxy record starts as the live one: a block that is not there keeps the live block.
void ReadSettings(CConfigReader& r, CReceivedSettings& s) {
    for (int& action : s.actions) action = r.ReadInt();
    for (BYTE& option : s.scanOptions) option = r.ReadByte();
    s.nHeuristicLevel = r.ReadInt();
    s.bApplyToAllUsers = r.ReadByte();
    ReadRows(r, kMinUserRow, [&] { ReadUser(r, s.users); });
    ReadRows(r, kMinOverrideRow, [&] { ReadOverride(r, s.overrides); });
    ReadRows(r, kMinResponseRow, [&] { ReadResponse(r, s.responses); });
    for (int& logSwitch : s.logSwitches) logSwitch = r.ReadInt();
    s.proxy = theApp.m_config.m_proxy;
    ReadProxy(r, s.proxy);
}

void ReadEngineReport(CConfigReader& r, CReceivedEngineReport& e) {
    e.nEngineState = r.ReadInt();
    r.ReadStdString(e.strEngineFolder).ReadStdString(e.strBasesFolder);
    r.ReadStdString(e.strEngineVersion);
    e.nBasesRecords = r.ReadInt();
    e.basesDate = COleDateTime(double(r.ReadInt()));
    e.hr = HRESULT(r.ReadInt());
    r.ReadStdString(e.strOperation).ReadStdString(e.strMessage);
    r.ReadStdString(e.strStatus);
}

}  // namespace

// The blob is built in our own memory under the lock and copied out after it: a fault in
// the host's buffer or length can neither take the process down nor keep the lock.
DWORD ZanthorDataScanningInterface::GetConfiguration(BYTE* pBuffer, DWORD* pcbLength) {
    try {
        DWORD available = 0;
        if (pcbLength && !GuardedRead(available, pcbLength)) return m_nLastResult = DSA_ERROR_EXCEPTION;
        std::vector<BYTE> blob;
        DWORD size = 0;
        {
            CAppLockSection section(kLockConfigurationRetrieval, this);
            if (!section.Locked()) {
                // Nothing may be read without the lock: no blob, and a sizing pass says size 0.
                if (!pBuffer && pcbLength && !GuardedWrite(pcbLength, 0)) return m_nLastResult = DSA_ERROR_EXCEPTION;
                return m_nLastResult = DSA_ERROR_NOT_READY;
            }
            if (pBuffer) {
                // The bytes that a writer over the host's buffer would have written there.
                CConfigWriter writer(blob, available);
                WriteBlob(writer);
            } else {
                CConfigWriter sizing(nullptr, 0);
                WriteBlob(sizing);
                size = sizing.GetCapacity();
            }
        }
        if (pBuffer) {
            if (!GuardedCopy(pBuffer, blob.data(), blob.size())) return m_nLastResult = DSA_ERROR_EXCEPTION;
            return DSA_OK;
        }
        if (pcbLength && !GuardedWrite(pcbLength, size)) return m_nLastResult = DSA_ERROR_EXCEPTION;
        return size;
    } catch (...) {
        return m_nLastResult = DSA_ERROR_EXCEPTION;
    }
}

// The blob is read whole into a scratch state before anything changes. The service refuses
// a blob that could not be read to its end: nothing is applied and nothing saved. A console
// takes a short blob as far as it goes, as it always has; neither applies a blob whose texts
// memory could not hold.
DWORD ZanthorDataScanningInterface::SetConfiguration(const BYTE* pData, DWORD cbLength) {
    if (!pData || cbLength == 0) return DSA_OK;
    try {
        // The host's blob is copied before the lock is taken: a blob that cannot be read
        // changes nothing.
        std::vector<BYTE> blob(cbLength);
        if (!GuardedCopy(blob.data(), pData, cbLength)) return m_nLastResult = DSA_ERROR_EXCEPTION;
        CReceivedSettings settings;
        CReceivedEngineReport report;
        std::unique_ptr<CSettingsPlan> plan;
        {
            CAppLockSection section(kLockConfigurationSetup, this);
            // Without the lock the configuration is neither read nor changed.
            if (!section.Locked()) return m_nLastResult = DSA_ERROR_NOT_READY;
            const bool bConsole = theApp.m_config.m_bConsole != 0;
            CConfigReader reader(blob.data(), cbLength);
            ReadSettings(reader, settings);
            if (bConsole) ReadEngineReport(reader, report);
            // A text that memory could not hold is no damage, but nothing may be applied.
            if (reader.OutOfMemory()) return m_nLastResult = DSA_ERROR_EXCEPTION;
            if (reader.Failed() && !bConsole) {
                LogLine(m_dwClientAddress, &m_strUser, LOG_TRACE, FALSE,
                        "A damaged configuration was refused: nothing was changed");
                return m_nLastResult = kDamagedConfiguration;
            }
            settings.Exchange();
            if (bConsole) {
                report.Exchange();
                m_config = theApp.m_config;
            }
            if (!m_config.m_bConsole) {
                // Everything the save writes is prepared before the first registry write; if
                // that fails, the old settings go back in and the registry is not touched.
                try {
                    plan = theApp.PlanSettings(*theApp.SnapshotSettings());
                } catch (...) {
                    settings.Exchange();
                    throw;
                }
                if (theApp.m_bLogConfigChanges)
                    LogLine(m_dwClientAddress, &m_strUser, LOG_TRACE, FALSE, "Configuration has changed");
            }
        }
        // The writes of long lists take seconds; the streams need not wait for them.
        if (plan) theApp.WriteSettings(*plan);
        return DSA_OK;
    } catch (...) {
        return m_nLastResult = DSA_ERROR_EXCEPTION;
    }
}

// Modal on the caller's thread, without a parent and without the lock: the pages edit the
// application object in place.
DWORD ZanthorDataScanningInterface::ShowConfiguration(DWORD) {
    if (!g_pfnRunConfigDialog) return DSA_ERROR_NOT_IMPLEMENTED;
    try {
        return g_pfnRunConfigDialog() ? DSA_OK : DSA_ERROR_CANCELLED;
    } catch (...) {
        return DSA_ERROR_EXCEPTION;
    }
}
