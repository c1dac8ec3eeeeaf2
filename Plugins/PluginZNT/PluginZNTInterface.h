// ZanthorDataScanningInterface: one host data stream, from source setup to verdict and page.
#pragma once

#include <windows.h>

#include <string>

#include "Plugins/PluginZNT/engine/ScanJob.h"
#include "Plugins/PluginZNT/settings/PluginConfig.h"
#include "framework/String.h"
#include "sdk/host/DataScanningInterface.h"

// final: objects are deleted through this type, whose destructor the host never calls.
class ZanthorDataScanningInterface final : public IDataScanningInterface {
public:
    ZanthorDataScanningInterface();
    ~ZanthorDataScanningInterface();
    ZanthorDataScanningInterface(const ZanthorDataScanningInterface&) = delete;
    ZanthorDataScanningInterface& operator=(const ZanthorDataScanningInterface&) = delete;

    DWORD SetUserList(const HostUserList* pList) override;
    DWORD GetConfiguration(BYTE* pBuffer, DWORD* pcbLength) override;
    DWORD GetPluginInfo(PluginInfo* pBuffer) override;
    void SetUserData(DWORD dwValue) override { m_dwUserData = dwValue; }
    DWORD GetUserData() override { return m_dwUserData; }
    DWORD ClearResult(DWORD dwUnused) override;
    DWORD CheckStatus(int nKind) override;
    DWORD SetSource(const char* pszSource, const char* pszContentType, DWORD dwClientAddress,
                    const char* pszUser) override;
    DWORD AppendData(const BYTE* pData, DWORD cbLength) override;
    DWORD GetData(BYTE* pBuffer, DWORD* pcbLength) override;
    DWORD AppendAndVerify(const BYTE* pData, DWORD cbLength) override;
    DWORD Verify() override;
    DWORD GetResponse(int nType, char* pBuffer, DWORD* pcbLength) override;
    DWORD GetLastResult() override { return m_nLastResult; }
    bool SetLogSink(IHostLogSink* pSink) override;
    DWORD ShowConfiguration(DWORD dwUnused) override;
    DWORD SetConfiguration(const BYTE* pData, DWORD cbLength) override;
    DWORD Perform(int nMethod, void* pParameter, int nLength) override;
    bool CanModifyData() override;
    void Release() override;

    bool IsUserSelected();
    DWORD CheckOverrides();
    DWORD ScanMemory(CScanJob* pJob);
    DWORD ScanFile(const char* pszPath, CScanJob* pJob);
    DWORD MapResult(const CScanResult* pResult);

    static CString MakeThreadEventName(const char* pszBase);
    static CString HResultText(HRESULT hr);

    CPluginConfig m_config;
    std::string m_strSource;
    std::string m_strUser;
    std::string m_strContentType;
    DWORD m_dwUserData = 0;
    CScanJob m_job;
    CString m_strHtmlPage;
    CString m_strTextPage;
    BYTE* m_pData = nullptr;
    DWORD m_cbData = 0;
    DWORD m_dwClientAddress = 0;

    // The user check with its third outcome: the lock could not be obtained.
    enum UserCheck { USER_NOT_SELECTED, USER_SELECTED, USER_CHECK_FAILED };
    UserCheck CheckUser();
    // A stream rejected without an engine call: the last stream's result and pages are
    // dropped, so that no page names its threat.
    void ForgetLastScan();
    // Gives the collected data up to the caller, who frees it with free; none is left.
    BYTE* DetachData();

private:
    void FreeData();  // gives the buffer back to the stream buffer cache
    // Marks the stream as missing data (logged once) and returns the result.
    DWORD DataLost(DWORD dwResult);
    bool m_bDataLost = false;  // an append failed: the stream is rejected until the next source
    bool GrowData(DWORD cbNeeded);
    DWORD m_cbCapacity = 0;  // bytes allocated at m_pData; grows geometrically
};

// Trace and event lines labelled with an interface's client address and user; without
// one, address 0 and "<system>". Never throws.
void LogSessionPrintf(const ZanthorDataScanningInterface* pInterface, int nLevel, BOOL bTrace, const char* pszFormat,
                      ...) noexcept __attribute__((format(printf, 4, 5)));
