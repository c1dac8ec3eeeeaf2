// What the engine library shares with its callers: result kinds, records, callback and codes.
#pragma once

#include <windows.h>

// The kind of an object's scan result.
enum EngineResultKind : LONG {
    kKindClean = 0,
    kKindInfected = 1,
    kKindCleaned = 2,
    kKindSuspicious = 3,
    kKindNotScanned = 4,
    kKindCorrupted = 5,
    kKindAccessDenied = 6,
    kKindCancelled = 7,
    kKindFailure = 8,
    kKindSkipped = 9,
    kKindPasswordProtected = 10,
};

// The scan flags of the scan calls. Archives has the engine look inside ZIP and gzip
// archives; the others are accepted and not used.
constexpr DWORD kScanFlagPacked = 0x01;
constexpr DWORD kScanFlagArchives = 0x02;
constexpr DWORD kScanFlagEmailDatabase = 0x20;
constexpr DWORD kScanFlagEmailPlain = 0x40;
// The heuristic levels: at most one of them in a call.
constexpr DWORD kScanFlagHeuristicLow = 0x2000;
constexpr DWORD kScanFlagHeuristicMedium = 0x4000;
constexpr DWORD kScanFlagHeuristicHigh = 0x8000;

// The result record a scan call fills when the caller passes one (264 bytes).
struct EngineResultRecord {
    LONG nKind;
    char szName[256];  // the threat's name, NUL-terminated; empty for a clean object
    LONG nExtra;       // always 0
};
static_assert(sizeof(EngineResultRecord) == 264, "the result record is a wire format");

// The record the bases query fills (28 bytes).
struct EngineBasesRecord {
    DWORD nRecords;  // signatures loaded; 0 when there are no bases
    DWORD nYear;     // release date of the newest bases file
    DWORD nMonth;
    DWORD nDay;
    DWORD nVersion;  // version of the newest bases file
    DWORD nReserved[2];
};
static_assert(sizeof(EngineBasesRecord) == 28, "the bases record is a wire format");

// The caller's callback (C calling convention), called on the engine's workers, or on the
// caller's own thread for a scan that runs there: type, code, 0, object name, text, 0, 0,
// and the context the scan call was given.
typedef int(__cdecl* EngineCallback)(DWORD dwType, DWORD dwCode, DWORD dwUnused1, const char* pszObject,
                                     const char* pszText, DWORD dwUnused2, DWORD dwUnused3, void* pContext);

// The typed entries that callers bind by name (stdcall, each argument 32 bits).
typedef HRESULT(WINAPI* EngineInitialiseFn)(DWORD, const char* pszBasesFolder, DWORD dwFlags, DWORD, DWORD, DWORD,
                                            EngineCallback pfnCallback, DWORD, DWORD);  // "zntef53"
typedef HRESULT(WINAPI* EngineDeinitialiseFn)();                                        // "zntef03"
typedef HRESULT(WINAPI* EngineVersionFn)(DWORD* pdwHigh, DWORD* pdwLow);                // "zntef11"
typedef HRESULT(WINAPI* EngineBasesInfoFn)(EngineBasesRecord* pRecord);                 // "zntef14"
typedef HRESULT(WINAPI* EngineScanMemoryFn)(const void* pData, DWORD cbData, DWORD, DWORD dwFlags, DWORD, DWORD,
                                            void* pContext, DWORD* phRequest, EngineResultRecord* pResult);  // "zntef07"
typedef HRESULT(WINAPI* EngineScanFileFn)(const char* pszPath, DWORD, DWORD dwFlags, DWORD, DWORD, void* pContext,
                                          DWORD* phRequest, EngineResultRecord* pResult);  // "zntef05"
typedef HRESULT(WINAPI* EngineCancelFn)(DWORD hRequest);                                   // "zntef32"

// Callback types: the first argument of the callback.
enum EngineCallbackType : DWORD {
    CALLBACK_ERROR = 1,               // the object could not be read; code: the system error
    CALLBACK_THREAT_NAME = 4,         // text: the threat's name
    CALLBACK_THREAT_NAME_ALT = 8,     // text: the threat's name
    CALLBACK_PASSWORD_REQUEST = 19,   // the object is password protected; the engine asks for it
    CALLBACK_PASSWORD_PROTECTED = 24, // the object is password protected
    CALLBACK_COMPLETE = 32,           // code: the EngineResultKind; the last call of every scan
    CALLBACK_FIRST_ENGINE_EVENT = 0x200,  // from here on: events of the engine, not of a scan
    CALLBACK_BASES_CHANGED = 0x400,   // newer bases were loaded; no object, text or context
};

// The initialisation found no valid bases: the engine runs and answers every scan as clean.
constexpr HRESULT ZNT_E_NO_VALID_BASES = static_cast<HRESULT>(0x8004025B);

// The fixed engine version, as the version query reports it.
constexpr WORD kEngineVersionMajor = 8;
constexpr WORD kEngineVersionMinor = 2;
constexpr WORD kEngineVersionBuild = 1;
constexpr WORD kEngineVersionRevision = 5;
