/*
 * Streams each named file through the plug-in and reports its verdict. RunScan turns the options
 * into one ScanSettings, opens one session for all files and calls ScanOne for each. ScanOne takes
 * a new interface, describes the source with SetSource, lets Feed append the data piece by piece,
 * and only then asks for the verdict with Verify. A file that cannot be opened or read is
 * reported, and the next one is still scanned.
 */
#include "platform/host/ScanCommand.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "sdk/host/HostCodes.h"
#include "framework/UniqueHandle.h"
#include "platform/host/CommandLine.h"
#include "platform/host/HostCodeNames.h"
#include "platform/host/HostCommands.h"
#include "platform/host/HostSession.h"
#include "platform/host/HostUserFile.h"
#include "platform/host/VerdictReport.h"

const char kScanUsage[] =
    "[--source URL] [--type CONTENT-TYPE] [--user NAME] [--client A.B.C.D] [--chunk BYTES] [--html] "
    "[--users FILE] FILE...";

namespace {

constexpr DWORD kDefaultChunk = 4096;
constexpr DWORD kMaxChunk = 64 * 1024 * 1024;
constexpr DWORD kLocalClient = 0x7F000001;  // 127.0.0.1

// The two flags tell an option given as empty text from one not given, where a file URL or a null
// type takes its place.
struct ScanSettings {
    bool bSourceGiven = false;
    std::string strSource;
    bool bTypeGiven = false;
    std::string strType;
    std::string strUser;
    DWORD dwClient = kLocalClient;
    DWORD cbChunk = kDefaultChunk;
    bool bHtml = false;
};

// The one running the host is the user the data is fetched for.
std::string CurrentUserName() {
    char name[256];
    DWORD cch = sizeof name;
    return ::GetUserNameA(name, &cch) ? std::string(name) : std::string();
}

// "file:///Z:/dir/name", escaped so that the plug-in's decoding of log lines shows the name.
std::string FileUrl(const std::string& strPath) {
    char full[MAX_PATH];
    // On success the result is the length without the terminator; for a buffer too small it is the
    // size needed, and zero means failure. In the last two cases the path is used as given.
    DWORD n = ::GetFullPathNameA(strPath.c_str(), sizeof full, full, nullptr);
    std::string path = n > 0 && n < sizeof full ? std::string(full, n) : strPath;
    std::string url = "file:///";
    for (unsigned char c : path) {
        if (c == '\\') {
            url += '/';
        } else if (std::isalnum(c) || (c && std::strchr("-._~/:", c))) {
            url += char(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            url += escape;
        }
    }
    return url;
}

bool Feed(IDataScanningInterface* plugin, HANDLE hFile, DWORD cbChunk, const std::string& strPath) {
    std::vector<BYTE> piece(cbChunk);
    for (;;) {
        DWORD cbRead = 0;
        if (!::ReadFile(hFile, piece.data(), cbChunk, &cbRead, nullptr)) {
            ReportFailure(strPath, "cannot read (error " + std::to_string(::GetLastError()) + ")");
            return false;
        }
        // A read of zero bytes is the end of the file, so an empty file succeeds without a call to
        // AppendData.
        if (cbRead == 0) return true;
        DWORD dwResult = plugin->AppendData(piece.data(), cbRead);
        if (dwResult != DSA_OK) {
            ReportFailure(strPath, "AppendData returned " + DescribeHostCode(dwResult));
            return false;
        }
    }
}

HostExitStatus ScanOne(CHostSession& session, const ScanSettings& settings, const std::string& strPath) {
    // Shared for reading only: the open fails while the file is open elsewhere for writing, and it
    // cannot be opened for writing during the scan.
    CUniqueFile file(::CreateFileA(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        ReportFailure(strPath, "cannot open (error " + std::to_string(::GetLastError()) + ")");
        return kExitError;
    }
    // Each file has its own interface, given back on every return below.
    CPluginInterface plugin(session.Exports());
    if (!plugin) {
        ReportFailure(strPath, "PlugFabricateInterface gave no interface");
        return kExitError;
    }
    plugin->SetLogSink(session.Sink());
    std::string strSource = settings.bSourceGiven ? settings.strSource : FileUrl(strPath);
    DWORD dwResult = plugin->SetSource(strSource.c_str(), settings.bTypeGiven ? settings.strType.c_str() : nullptr,
                                       settings.dwClient, settings.strUser.c_str());
    if (dwResult != DSA_OK) {
        // An override, or a user not selected for scanning: the data passes unscanned.
        std::printf("%s: not scanned, SetSource returned %s\n", strPath.c_str(), DescribeHostCode(dwResult).c_str());
        return dwResult == DSA_ERROR_OVERRIDE || dwResult == DSA_ERROR_PLUGIN_DISABLED ? kExitPassed : kExitError;
    }
    if (!Feed(plugin.Get(), file.Get(), settings.cbChunk, strPath)) return kExitError;
    return ReportVerdict(plugin.Get(), strPath, plugin->Verify(), settings.bHtml);
}

}  // namespace

int RunScan(const std::vector<std::string>& args) {
    CCommandLine cmd(args, {{"--source", true},
                            {"--type", true},
                            {"--user", true},
                            {"--client", true},
                            {"--chunk", true},
                            {"--html", false},
                            kUsersOption});
    if (cmd.Operands().empty()) throw CHostError("scan needs at least one FILE");
    ScanSettings settings;
    settings.bSourceGiven = cmd.Has("--source");
    settings.strSource = cmd.Text("--source", "");
    settings.bTypeGiven = cmd.Has("--type");
    settings.strType = cmd.Text("--type", "");
    settings.strUser = cmd.Has("--user") ? cmd.Text("--user", "") : CurrentUserName();
    settings.dwClient = cmd.Address("--client", kLocalClient);
    // At least 1, because a piece of zero bytes would read nothing and look like the end of the
    // file.
    settings.cbChunk = cmd.Number("--chunk", kDefaultChunk, 1, kMaxChunk);
    settings.bHtml = cmd.Has("--html");

    // Declared before the session, which is given a plain pointer to it, so the users outlive the
    // session.
    std::unique_ptr<CHostUserFile> users = LoadUsersOption(cmd);
    CHostSession session(users.get());
    session.RequireReadyEngine();
    // The highest status of the files is kept, which relies on the exit values rising from passed
    // to rejected to error.
    int nStatus = kExitPassed;
    for (const std::string& strPath : cmd.Operands())
        nStatus = std::max(nStatus, int(ScanOne(session, settings, strPath)));
    return nStatus;
}
