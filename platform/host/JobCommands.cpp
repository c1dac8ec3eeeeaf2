/*
 * Runs three plug-in jobs through Perform on an interface taken from a new session. Each command
 * parses its arguments, opens the session without a user list, asks it for an interface and turns
 * the answer into printed text and an exit status. Only the file scan requires a ready engine
 * first and leaves the reporting to ReportVerdict.
 */
#include "platform/host/JobCommands.h"

#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sdk/host/HostCodes.h"
#include "sdk/host/PerformJobs.h"
#include "platform/host/CommandLine.h"
#include "platform/host/HostCodeNames.h"
#include "platform/host/HostCommands.h"
#include "platform/host/HostSession.h"
#include "platform/host/VerdictReport.h"

const char kUpdateUsage[] = "";
const char kStatusUsage[] = "";
const char kScanFileUsage[] = "[--html] PATH";

namespace {

constexpr size_t kFirstStatusBuffer = 256;
constexpr size_t kMaxStatusBuffer = 1024 * 1024;

void RequireNoOperand(const CCommandLine& cmd, const char* pszCommand) {
    if (!cmd.Operands().empty())
        throw CHostError(std::string(pszCommand) + " takes no operand: " + cmd.Operands().front());
}

}  // namespace

// The buffer doubles from 256 bytes. A text of 254 characters leaves a byte spare and is returned;
// one of 255 fills the buffer with its terminator and is asked for again with 512. At 1 MiB the
// text is returned even when it fills the buffer, which ends the loop.
std::string ReadStatusText(IDataScanningInterface* pPlugin) {
    for (size_t cb = kFirstStatusBuffer;; cb *= 2) {
        // The filler is not zero, so a terminator found below was written by the plug-in.
        std::vector<char> buffer(cb, '\x01');
        DWORD dwResult = pPlugin->Perform(DSA_PERFORM_GET_STATUS, buffer.data(), int(cb));
        if (dwResult != DSA_OK) throw CHostError("Perform(" + std::to_string(DSA_PERFORM_GET_STATUS) + ") returned " +
                                                 DescribeHostCode(dwResult));
        size_t cch = strnlen(buffer.data(), cb);
        if (cch == cb) throw CHostError("the status text came back without its terminator");
        if (cch + 1 < cb || cb >= kMaxStatusBuffer) return std::string(buffer.data(), cch);
    }
}

int RunUpdate(const std::vector<std::string>& args) {
    CCommandLine cmd(args, {});
    RequireNoOperand(cmd, "update");
    CHostSession session(nullptr);
    // Declared after the session, so the interface is given back before the session is destroyed.
    std::unique_ptr<CPluginInterface> job = session.NewInterface();
    IDataScanningInterface* plugin = job->Get();
    DWORD dwResult = plugin->Perform(DSA_PERFORM_UPDATE, nullptr, 0);
    std::printf("update: %s\n", DescribeHostCode(dwResult).c_str());
    if (dwResult == DSA_OK) return kExitPassed;
    return dwResult == DSA_ERROR_FAILED ? kExitJobFailed : kExitError;
}

int RunStatus(const std::vector<std::string>& args) {
    CCommandLine cmd(args, {});
    RequireNoOperand(cmd, "status");
    CHostSession session(nullptr);
    std::unique_ptr<CPluginInterface> job = session.NewInterface();
    IDataScanningInterface* plugin = job->Get();
    std::printf("status: %s\n", ReadStatusText(plugin).c_str());
    return kExitPassed;
}

int RunScanFile(const std::vector<std::string>& args) {
    CCommandLine cmd(args, {{"--html", false}});
    if (cmd.Operands().size() != 1) throw CHostError("scan-file needs exactly one PATH");
    const std::string& strPath = cmd.Operands().front();
    CHostSession session(nullptr);
    session.RequireReadyEngine();
    std::unique_ptr<CPluginInterface> job = session.NewInterface();
    IDataScanningInterface* plugin = job->Get();
    // The request only points to the path, which cmd keeps alive through the call.
    VerifyRequest request{VERIFY_FILE, 0, 0, strPath.c_str()};
    DWORD dwVerdict = plugin->Perform(DSA_PERFORM_VERIFY, &request, sizeof request);
    return ReportVerdict(plugin, strPath, dwVerdict, cmd.Has("--html"));
}
