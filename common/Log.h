// The log writer: event and trace lines in the line format, behind the logging gates,
// delivered to the host's log sink or to the debug file next to the module.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <string>

#include "sdk/host/HostLogSink.h"

// The host's sink, or null; the last registration wins for every line of the process.
extern IHostLogSink* volatile g_pHostLogSink;

// What the writer reads for every line: the application points these at its members.
// With no gates set nothing is written.
struct LogGates {
    const int* pSessionLoggingCapable = nullptr;
    const int* pLoggingEnabled = nullptr;
    const int* pLogDebug = nullptr;
    const BYTE* pConsole = nullptr;
};
void SetLogGates(const LogGates& gates);

enum LogLevel { LOG_EVENT = 0, LOG_TRACE = 1, LOG_UPDATER = 4 };

// The client address is host byte order (first dotted number in the high byte); an
// empty user shows as "<system>", control characters in it as "%XX". Finished texts
// are passed on as "%s" arguments, never read as a format again. None of these throws:
// a line that cannot be built or delivered is dropped.
void LogPrintf(DWORD dwClientAddress, const std::string* pUser, int nLevel, BOOL bTrace, const char* pszFormat,
               ...) noexcept __attribute__((format(printf, 5, 6)));
// The one formatting step of every printf-style front of the log.
void LogVPrintf(DWORD dwClientAddress, const std::string* pUser, int nLevel, BOOL bTrace, const char* pszFormat,
                va_list args) noexcept;
void LogLine(DWORD dwClientAddress, const std::string* pUser, int nLevel, BOOL bTrace, const char* pszText) noexcept;
void WriteLog(int nKind, int nLevel, BOOL bTrace, const char* pszFormat, ...) noexcept
    __attribute__((format(printf, 4, 5)));

// The date and time in the user's default locale by the given flags, each followed by a
// blank; a part that cannot be formatted is left out with its blank.
std::string FormatDateTime(const SYSTEMTIME& st, DWORD dwDateFlags, DWORD dwTimeFlags);
