#include "common/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "common/LogText.h"
#include "common/ModulePath.h"
#include "framework/String.h"
#include "framework/UniqueHandle.h"

IHostLogSink* volatile g_pHostLogSink = nullptr;

namespace {

const char kSourceName[] = "Zanthor AV for Veltrane";
const char kDebugLogName[] = "zanthor.debug.log";

LogGates g_gates;

bool IsSet(const int* p) { return p && *p != 0; }

// Worked out once per module, whatever the outcome; thread-safe static initialisation.
const std::string& DebugLogPath() {
    static const std::string path = [] {
        char folder[MAX_PATH];
        if (!GetModuleDirectory(folder, sizeof folder)) return std::string(kDebugLogName);
        std::string p = std::string(folder) + kDebugLogName;
        return p.size() < MAX_PATH ? p : std::string(kDebugLogName);
    }();
    return path;
}

// The file in text mode's bytes: every line break as CR LF.
std::string FileLine(const std::string& line) {
    std::string bytes;
    bytes.reserve(line.size() + 2);
    for (char c : line) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    bytes += "\r\n";
    return bytes;
}

// One write per line on a handle that only appends, under a lock of the file's own: Wine's
// appends through separate handles are not atomic, and lines of several threads must never
// tear or overwrite each other. The file is opened for each line, so that it can be moved or
// deleted between lines.
void AppendToDebugFile(const std::string& line) {
    static std::mutex s_fileMutex;
    const std::string bytes = FileLine(line);
    std::lock_guard<std::mutex> guard(s_fileMutex);
    CUniqueFile file(::CreateFileA(DebugLogPath().c_str(), FILE_APPEND_DATA,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    DWORD written = 0;
    ::WriteFile(file.Get(), bytes.data(), DWORD(bytes.size()), &written, nullptr);
}

}  // namespace

void SetLogGates(const LogGates& gates) { g_gates = gates; }

std::string FormatDateTime(const SYSTEMTIME& st, DWORD dwDateFlags, DWORD dwTimeFlags) {
    std::string prefix;
    char buffer[512];
    if (::GetDateFormatA(LOCALE_USER_DEFAULT, dwDateFlags, &st, nullptr, buffer, sizeof buffer) > 0)
        prefix.append(buffer).append(" ");
    if (::GetTimeFormatA(LOCALE_USER_DEFAULT, dwTimeFlags, &st, nullptr, buffer, sizeof buffer) > 0)
        prefix.append(buffer).append(" ");
    return prefix;
}

void WriteLog(int /*nKind*/, int nLevel, BOOL /*bTrace*/, const char* pszFormat, ...) noexcept {
    if (!IsSet(g_gates.pLoggingEnabled)) return;
    try {
        CString text;
        va_list args;
        va_start(args, pszFormat);
        text.FormatV(pszFormat, args);
        va_end(args);

        SYSTEMTIME now;
        ::GetSystemTime(&now);
        // A locale's time marker stays: "13:04:02 PM" where the locale writes one.
        std::string line = FormatDateTime(now, DATE_SHORTDATE, TIME_FORCE24HOURFORMAT);
        line.append(text.GetString(), size_t(text.GetLength()));

        if (IHostLogSink* sink = g_pHostLogSink) {
            sink->Write(1, nLevel, line.c_str(), kSourceName);
            return;
        }
        bool console = g_gates.pConsole && *g_gates.pConsole;
        if (!console && IsSet(g_gates.pLogDebug)) AppendToDebugFile(line);
    } catch (...) {
    }
}

void LogLine(DWORD dwClientAddress, const std::string* pUser, int nLevel, BOOL bTrace, const char* pszText) noexcept {
    if (!IsSet(g_gates.pSessionLoggingCapable) || !IsSet(g_gates.pLoggingEnabled)) return;
    try {
        char address[16];
        std::snprintf(address, sizeof address, "%u.%u.%u.%u", unsigned(dwClientAddress >> 24) & 0xFF,
                      unsigned(dwClientAddress >> 16) & 0xFF, unsigned(dwClientAddress >> 8) & 0xFF,
                      unsigned(dwClientAddress) & 0xFF);
        // The user name comes from the host: shown safe, it can add no field and no line.
        const std::string user = pUser && !pUser->empty() ? LogSafeText(*pUser) : "<system>";
        CString line;
        line.Format("%s\t%s\t%010u\t%s%s", address, user.c_str(), unsigned(::GetCurrentThreadId()),
                    bTrace ? "Debug:\t" : "", pszText ? pszText : "");
        WriteLog(1, nLevel, bTrace, "%s", line.GetString());
    } catch (...) {
    }
}

void LogVPrintf(DWORD dwClientAddress, const std::string* pUser, int nLevel, BOOL bTrace, const char* pszFormat,
                va_list args) noexcept {
    if (!IsSet(g_gates.pSessionLoggingCapable) || !IsSet(g_gates.pLoggingEnabled)) return;
    try {
        CString text;
        text.FormatV(pszFormat, args);
        LogLine(dwClientAddress, pUser, nLevel, bTrace, text);
    } catch (...) {
    }
}

void LogPrintf(DWORD dwClientAddress, const std::string* pUser, int nLevel, BOOL bTrace, const char* pszFormat,
               ...) noexcept {
    va_list args;
    va_start(args, pszFormat);
    LogVPrintf(dwClientAddress, pUser, nLevel, bTrace, pszFormat, args);
    va_end(args);
}
