#include "platform/host/ConsoleCommand.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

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

// One end of a pipe for this process, the other for the console instance, which inherits
// it: the blobs go through the pipes only, never through a file that others could open.
struct CHandOverPipe {
    CUniqueHandle ours, childs;
    // bChildReads: the child reads what this process writes.
    explicit CHandOverPipe(bool bChildReads) {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        HANDLE hRead = nullptr, hWrite = nullptr;
        if (!::CreatePipe(&hRead, &hWrite, &sa, 0))
            throw CHostError("cannot create a pipe (error " + std::to_string(::GetLastError()) + ")");
        CUniqueHandle read(hRead), write(hWrite);
        ours = std::move(bChildReads ? write : read);
        childs = std::move(bChildReads ? read : write);
        if (!::SetHandleInformation(ours.Get(), HANDLE_FLAG_INHERIT, 0))
            throw CHostError("cannot keep a pipe end (error " + std::to_string(::GetLastError()) + ")");
    }
    std::string ChildsValue() const { return std::to_string(HandleToULong(childs.Get())); }
};

// A frame: the blob's length as 4 bytes, then the blob. What the writer's end of the pipe
// gave until it closed is a blob only when it is exactly one whole frame.
void WritePiece(HANDLE hPipe, const void* pData, DWORD cbData) {
    DWORD cbWritten = 0;
    if (!::WriteFile(hPipe, pData, cbData, &cbWritten, nullptr) || cbWritten != cbData)
        throw CHostError("cannot hand a blob over (error " + std::to_string(::GetLastError()) + ")");
}

void WriteFrame(HANDLE hPipe, const std::vector<BYTE>& blob) {
    const DWORD cbBlob = DWORD(blob.size());
    WritePiece(hPipe, &cbBlob, sizeof cbBlob);
    WritePiece(hPipe, blob.data(), cbBlob);
}

std::vector<BYTE> ReadToEnd(HANDLE hPipe) {
    std::vector<BYTE> bytes;
    BYTE piece[16 * 1024];
    DWORD cb = 0;
    while (bytes.size() <= kMaxBlobBytes + 4u && ::ReadFile(hPipe, piece, sizeof piece, &cb, nullptr) && cb > 0)
        bytes.insert(bytes.end(), piece, piece + cb);
    return bytes;
}

std::optional<std::vector<BYTE>> WholeFrame(const std::vector<BYTE>& bytes) {
    DWORD cbBlob = 0;
    if (bytes.size() < 4) return std::nullopt;
    std::memcpy(&cbBlob, bytes.data(), 4);
    if (cbBlob == 0 || cbBlob > kMaxBlobBytes || bytes.size() - 4 != cbBlob) return std::nullopt;
    return std::vector<BYTE>(bytes.begin() + 4, bytes.end());
}

// An inherited pipe end, kept from the processes that the console starts in turn: one that
// held the service's pipe open would keep the service waiting after the console ended.
HANDLE InheritedPipe(const std::string& text) {
    DWORD dwValue = 0;
    HANDLE hPipe = ParseDecimal(text, dwValue) ? ULongToHandle(dwValue) : nullptr;
    if (!hPipe || !::SetHandleInformation(hPipe, HANDLE_FLAG_INHERIT, 0))
        throw CHostError("not an inherited pipe: " + text);
    return hPipe;
}

std::string Quoted(const std::string& strArgument) { return "\"" + strArgument + "\""; }

std::string FullPath(const std::string& strPath) {
    char szFull[MAX_PATH];
    DWORD n = ::GetFullPathNameA(strPath.c_str(), MAX_PATH, szFull, nullptr);
    if (n == 0 || n >= MAX_PATH) throw CHostError("cannot use the folder " + strPath);
    return szFull;
}

// This program again as the console instance, ended with this process at the latest (its
// job closes with us); its output is ours, and it inherits the pipes' ends of its own.
struct CInstance {
    CUniqueHandle job, process;
};

CInstance StartInstance(const std::string& strArguments) {
    char szExe[MAX_PATH];
    DWORD n = ::GetModuleFileNameA(nullptr, szExe, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) throw CHostError("cannot read the host's own file name");
    std::string commandLine = Quoted(szExe) + " " + kInstanceCommand + " " + strArguments;

    CInstance instance;
    instance.job.Reset(::CreateJobObjectA(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (instance.job)
        ::SetInformationJobObject(instance.job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);

    std::fflush(stdout);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessA(szExe, &commandLine[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                          &startup, &info))
        throw CHostError("cannot start the console instance (error " + std::to_string(::GetLastError()) + ")");
    instance.process.Reset(info.hProcess);
    CUniqueHandle thread(info.hThread);
    if (instance.job) ::AssignProcessToJobObject(instance.job.Get(), instance.process.Get());
    ::ResumeThread(thread.Get());
    return instance;
}

// The console's answer: its blob after OK; nothing after Cancel. Anything else, a child that
// died, or one that ended inside or after its frame, leaves the service as it was.
std::optional<std::vector<BYTE>> ConsoleAnswer(const std::vector<BYTE>& serviceBlob, const std::string& strOptions) {
    CHandOverPipe toConsole(true), fromConsole(false);
    CInstance instance = StartInstance(toConsole.ChildsValue() + " " + fromConsole.ChildsValue() + strOptions);
    // Only the child holds the other ends now: its end closes the pipes.
    toConsole.childs.Reset();
    fromConsole.childs.Reset();
    WriteFrame(toConsole.ours.Get(), serviceBlob);
    toConsole.ours.Reset();
    // The console waits for its user: as long as it takes.
    const std::vector<BYTE> answer = ReadToEnd(fromConsole.ours.Get());
    ::WaitForSingleObject(instance.process.Get(), INFINITE);
    DWORD dwExit = kExitError;
    ::GetExitCodeProcess(instance.process.Get(), &dwExit);
    if (dwExit == kConsoleCancelled && answer.empty()) return std::nullopt;
    std::optional<std::vector<BYTE>> blob = WholeFrame(answer);
    if (dwExit != kExitPassed || !blob)
        throw CHostError("the console instance ended without a whole answer (exit status " + std::to_string(dwExit) +
                         ", " + std::to_string(answer.size()) + " bytes received)");
    return blob;
}

}  // namespace

int RunConsole(const std::vector<std::string>& args) {
    CCommandLine cmd(args, {kUsersOption, kScreenshotsOption});
    if (!cmd.Operands().empty()) throw CHostError("console takes no operands");
    // Read before the plug-in starts: a wrong file changes nothing.
    std::unique_ptr<CHostUserFile> users = LoadUsersOption(cmd);
    std::string strOptions;
    if (cmd.Has("--screenshots")) {
        const std::string folder = FullPath(cmd.Text("--screenshots", ""));
        if (!::CreateDirectoryA(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            throw CHostError("cannot create the folder " + folder);
        strOptions = " --screenshots " + Quoted(folder);
    }

    // The service has the users before it exports its blob, so the console lists them.
    CHostSession session(users.get());
    std::unique_ptr<CPluginInterface> plugin = session.NewInterface();
    std::optional<std::vector<BYTE>> blob = ConsoleAnswer(FetchConfiguration(plugin->Get()), strOptions);
    if (!blob) {
        std::printf("console: cancelled; the service's configuration is unchanged\n");
        return kExitPassed;
    }
    DWORD dwResult = plugin->Get()->SetConfiguration(blob->data(), DWORD(blob->size()));
    std::printf("console: the service applied %lu bytes: %s\n", static_cast<unsigned long>(blob->size()),
                DescribeHostCode(dwResult).c_str());
    return dwResult == DSA_OK ? kExitPassed : kExitError;
}

int RunConsoleInstance(const std::vector<std::string>& args) {
    CCommandLine cmd(args, {kScreenshotsOption});
    const std::vector<std::string>& operands = cmd.Operands();
    if (operands.size() != 2) throw CHostError(std::string(kInstanceCommand) + " wants PIPE-IN PIPE-OUT");
    CUniqueHandle fromService(InheritedPipe(operands[0])), toService(InheritedPipe(operands[1]));
    std::optional<std::vector<BYTE>> serviceBlob = WholeFrame(ReadToEnd(fromService.Get()));
    if (!serviceBlob) throw CHostError("the service's blob did not arrive whole");

    CHostSession session(nullptr, HostInstance::kConsole);
    std::unique_ptr<CPluginInterface> plugin = session.NewInterface();
    DWORD dwResult = plugin->Get()->SetConfiguration(serviceBlob->data(), DWORD(serviceBlob->size()));
    if (dwResult != DSA_OK) throw CHostError("the console's SetConfiguration returned " + DescribeHostCode(dwResult));

    std::unique_ptr<CPageScreenshots> screenshots;
    if (cmd.Has("--screenshots")) screenshots = std::make_unique<CPageScreenshots>(cmd.Text("--screenshots", ""));
    const DWORD dwShown = plugin->Get()->ShowConfiguration(0);
    const bool bScreenshotsSaved = screenshots && screenshots->Finish();
    if (dwShown != DSA_OK && dwShown != DSA_ERROR_CANCELLED)
        throw CHostError("ShowConfiguration returned " + DescribeHostCode(dwShown));
    if (screenshots && !bScreenshotsSaved) throw CHostError("the screenshots were not all written");
    if (dwShown == DSA_ERROR_CANCELLED) return kConsoleCancelled;
    WriteFrame(toService.Get(), FetchConfiguration(plugin->Get()));
    return kExitPassed;
}
