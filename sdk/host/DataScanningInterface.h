// IDataScanningInterface: the host's per-stream data-scanning interface. The slot order
// of the virtual operations and the packed fields are what the host calls and reads;
// there is no virtual destructor, so every compiler lays out the same table.
#pragma once

#include <windows.h>

#include "sdk/host/HostCodes.h"
#include "sdk/host/HostUserRecords.h"
#include "sdk/host/PluginInfo.h"

struct IHostLogSink;

#pragma pack(push, 1)
// One-byte packing puts m_nLastResult straight after m_bEnabled. With 4-byte pointers the table
// pointer is at 0, the flag at 4 and the result at 5; without the packing the result would move to
// 8.
class IDataScanningInterface {
public:
    /* 0 */ virtual DWORD SetUserList(const HostUserList* pList) = 0;
    /* 1 */ virtual DWORD GetConfiguration(BYTE* pBuffer, DWORD* pcbLength) = 0;
    /* 2 */ virtual DWORD GetPluginInfo(PluginInfo* pBuffer) = 0;
    /* 3 */ virtual void SetUserData(DWORD dwValue) = 0;
    /* 4 */ virtual DWORD GetUserData() = 0;
    /* 5 */ virtual DWORD ClearResult(DWORD dwUnused) = 0;
    /* 6 */ virtual DWORD CheckStatus(int nKind) = 0;
    /* 7 */ virtual DWORD SetSource(const char* pszSource, const char* pszContentType, DWORD dwClientAddress,
                                    const char* pszUser) = 0;
    /* 8 */ virtual DWORD AppendData(const BYTE* pData, DWORD cbLength) = 0;
    /* 9 */ virtual DWORD GetData(BYTE* pBuffer, DWORD* pcbLength) = 0;
    /* 10 */ virtual DWORD AppendAndVerify(const BYTE* pData, DWORD cbLength) = 0;
    /* 11 */ virtual DWORD Verify() = 0;
    /* 12 */ virtual DWORD GetResponse(int nType, char* pBuffer, DWORD* pcbLength) = 0;
    /* 13 */ virtual DWORD GetLastResult() = 0;
    /* 14 */ virtual bool SetLogSink(IHostLogSink* pSink) = 0;
    /* 15 */ virtual DWORD ShowConfiguration(DWORD dwUnused) = 0;
    /* 16 */ virtual DWORD SetConfiguration(const BYTE* pData, DWORD cbLength) = 0;
    /* 17 */ virtual DWORD Perform(int /*nMethod*/, void* /*pParameter*/, int /*nLength*/) {
        // An implementation without jobs can keep this default. It reads no argument and leaves
        // m_nLastResult as it was.
        return DSA_ERROR_NOT_IMPLEMENTED;
    }
    /* 18 */ virtual void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
    /* 19 */ virtual bool IsEnabled() { return m_bEnabled != 0; }
    /* 20 */ virtual bool CanModifyData() { return false; }
    /* 21 */ virtual void Release() { ::operator delete(this); }

    // A new object is disabled until SetEnabled or a derived class sets this byte.
    BYTE m_bEnabled = 0;
    DWORD m_nLastResult = 0;

protected:
    IDataScanningInterface() = default;
    // Protected, so nobody can delete through an interface pointer; objects end through Release.
    // The default Release frees the storage without running a destructor, so a derived class whose
    // members own resources has to override it.
    ~IDataScanningInterface() = default;
};
#pragma pack(pop)
// 4 + 1 + 4 bytes, which holds for 4-byte pointers only. Another data member here stops the build.
static_assert(sizeof(IDataScanningInterface) == 9, "vtable pointer, enabled byte, last result");
