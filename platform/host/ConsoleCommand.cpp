#include "platform/host/ConsoleCommand.h"

#include <windows.h>

#include <cstdio>
#include <memory>

#include "sdk/host/HostCodes.h"
#include "framework/UniqueHandle.h"
#include "platform/host/CommandLine.h"
#include "platform/host/ConfigCommand.h"
#include "platform/host/HostCodeNames.h"
#include "platform/host/HostCommands.h"
#include "platform/host/HostSession.h"
#include "platform/host/HostUserFile.h"
#include "platform/host/PageScreenshots.h"

const char kConsoleUsage[] = "[--users FILE] [--screenshots FOLDER]";

namespace {

const char kInstanceCommand[] = "console-instance";
const OptionSpec kScreenshotsOption = {"--screenshots", true};

// A file of its own in the temporary folder, removed with this object.
class CTempFile {
public:
    CTempFile() {
        char szFolder[MAX_PATH], szPath[MAX_PATH];
        DWORD n = ::GetTempPathA(MAX_PATH, szFolder);
        if (n == 0 || n >= MAX_PATH || !::GetTempFileNameA(szFolder, "vhc", 0, szPath))
            throw CHostError("cannot create a temporary file (error " + std::to_string(::GetLastError()) + ")");
        m_strPath = szPath;
    }
    ~CTempFile() { ::DeleteFileA(m_strPath.c_str()); }
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
};

std::string Quoted(const std::string& strArgument) { return "\"" + strArgument + "\""; }

std::string FullPath(const std::string& strPath) {
    char szFull[MAX_PATH];
    DWORD n = ::GetFullPathNameA(strPath.c_str(), MAX_PATH, szFull, nullptr);
    if (n == 0 || n >= MAX_PATH) throw CHostError("cannot use the folder " + strPath);
    return szFull;
}

// This program again as the console instance, ended with this process at the latest (its
// job closes with us); its output is ours. Returns its exit status.
DWORD RunInstance(const std::string& strArguments) {
    char szExe[MAX_PATH];
    DWORD n = ::GetModuleFileNameA(nullptr, szExe, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) throw CHostError("cannot read the host's own file name");
    std::string commandLine = Quoted(szExe) + " " + kInstanceCommand + " " + strArguments;

    CUniqueHandle job(::CreateJobObjectA(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job) ::SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);

    std::fflush(stdout);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessA(szExe, &commandLine[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                          &startup, &info))
        throw CHostError("cannot start the console instance (error " + std::to_string(::GetLastError()) + ")");
    CUniqueHandle process(info.hProcess), thread(info.hThread);
    if (job) ::AssignProcessToJobObject(job.Get(), process.Get());
    ::ResumeThread(thread.Get());
    // The console waits for its user: as long as it takes.
    ::WaitForSingleObject(process.Get(), INFINITE);
    DWORD dwExit = kExitError;
    ::GetExitCodeProcess(process.Get(), &dwExit);
    return dwExit;
}

}  // namespace

int RunConsole(const std::vector<std::string>& args) {
    CCommandLine cmd(args, {kUsersOption, kScreenshotsOption});
    if (!cmd.Operands().empty()) throw CHostError("console takes no operands");
    // Read before the plug-in starts: a wrong file changes nothing.
    std::unique_ptr<CHostUserFile> users = LoadUsersOption(cmd);
    std::string strArguments;
    if (cmd.Has("--screenshots")) {
        const std::string folder = FullPath(cmd.Text("--screenshots", ""));
        if (!::CreateDirectoryA(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            throw CHostError("cannot create the folder " + folder);
        strArguments = " --screenshots " + Quoted(folder);
    }

    // The service has the users before it exports its blob, so the console lists them.
    CHostSession session(users.get());
    std::unique_ptr<CPluginInterface> plugin = session.NewInterface();
    CTempFile serviceBlob, consoleBlob;
    WriteBlobFile(serviceBlob.Path(), FetchConfiguration(plugin->Get()));
    ::DeleteFileA(consoleBlob.Path().c_str());  // written by the console after OK only

    DWORD dwExit = RunInstance(Quoted(serviceBlob.Path()) + " " + Quoted(consoleBlob.Path()) + strArguments);
    if (dwExit == kConsoleCancelled) {
        std::printf("console: cancelled; the service's configuration is unchanged\n");
        return kExitPassed;
    }
    if (dwExit != kExitPassed)
        throw CHostError("the console instance failed (exit status " + std::to_string(dwExit) + ")");

    std::vector<BYTE> blob = ReadBlobFile(consoleBlob.Path());
    DWORD dwResult = plugin->Get()->SetConfiguration(blob.data(), DWORD(blob.size()));
    std::printf("console: the service applied %lu bytes: %s\n", static_cast<unsigned long>(blob.size()),
                DescribeHostCode(dwResult).c_str());
    return dwResult == DSA_OK ? kExitPassed : kExitError;
}

int RunConsoleInstance(const std::vector<std::string>& args) {
    CCommandLine cmd(args, {kScreenshotsOption});
    const std::vector<std::string>& operands = cmd.Operands();
    if (operands.size() != 2) throw CHostError(std::string(kInstanceCommand) + " wants BLOB-IN BLOB-OUT");
    std::vector<BYTE> serviceBlob = ReadBlobFile(operands[0]);

    CHostSession session(nullptr, HostInstance::kConsole);
    std::unique_ptr<CPluginInterface> plugin = session.NewInterface();
    DWORD dwResult = plugin->Get()->SetConfiguration(serviceBlob.data(), DWORD(serviceBlob.size()));
    if (dwResult != DSA_OK) throw CHostError("the console's SetConfiguration returned " + DescribeHostCode(dwResult));

    std::unique_ptr<CPageScreenshots> screenshots;
    if (cmd.Has("--screenshots")) screenshots = std::make_unique<CPageScreenshots>(cmd.Text("--screenshots", ""));
    const DWORD dwShown = plugin->Get()->ShowConfiguration(0);
    const bool bScreenshotsSaved = screenshots && screenshots->Finish();
    if (dwShown != DSA_OK && dwShown != DSA_ERROR_CANCELLED)
        throw CHostError("ShowConfiguration returned " + DescribeHostCode(dwShown));
    if (screenshots && !bScreenshotsSaved) throw CHostError("the screenshots were not all written");
    if (dwShown == DSA_ERROR_CANCELLED) return kConsoleCancelled;
    WriteBlobFile(operands[1], FetchConfiguration(plugin->Get()));
    return kExitPassed;
}
