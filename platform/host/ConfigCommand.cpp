/*
 * Moves the plug-in's configuration blob between a running session and a file. RunConfig checks
 * the words, reads the file for an import, starts a session and passes its interface to Export or
 * Import. Failed steps throw CHostError; only a SetConfiguration that is refused comes back as an
 * exit status.
 */
#include "platform/host/ConfigCommand.h"

#include <windows.h>

#include <cstdio>
#include <memory>

#include "sdk/host/HostCodes.h"
#include "framework/UniqueHandle.h"
#include "platform/host/CommandLine.h"
#include "platform/host/HostCodeNames.h"
#include "platform/host/HostCommands.h"
#include "platform/host/HostSession.h"

const char kConfigUsage[] = "export FILE | import FILE";

namespace {

constexpr DWORD kErrorBit = 0x80000000;  // no blob is that large: the sizing pass failed

// Call this straight after the failing Win32 call: it reads the thread's last error, which a later
// call may overwrite.
std::string ErrorText(const std::string& strWhat, const std::string& strPath) {
    return "cannot " + strWhat + " " + strPath + " (error " + std::to_string(::GetLastError()) + ")";
}

int Export(IDataScanningInterface* pPlugin, const std::string& strPath) {
    // Fetched before the file is created, so a plug-in that refuses leaves an existing export as
    // it was.
    std::vector<BYTE> blob = FetchConfiguration(pPlugin);
    WriteBlobFile(strPath, blob);
    std::printf("config: exported %lu bytes to %s\n", static_cast<unsigned long>(blob.size()), strPath.c_str());
    return kExitPassed;
}

int Import(IDataScanningInterface* pPlugin, const std::string& strPath, const std::vector<BYTE>& blob) {
    DWORD dwResult = pPlugin->SetConfiguration(blob.data(), DWORD(blob.size()));
    std::printf("config: imported %lu bytes from %s: %s\n", static_cast<unsigned long>(blob.size()), strPath.c_str(),
                DescribeHostCode(dwResult).c_str());
    // A refusal is not thrown: the line above has already reported the code, and only the status
    // is left to set.
    return dwResult == DSA_OK ? kExitPassed : kExitError;
}

}  // namespace

std::vector<BYTE> ReadBlobFile(const std::string& strPath) {
    // Sharing for reading only keeps writers out while the handle is open, so the size taken below
    // still holds at the read.
    CUniqueFile file(::CreateFileA(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) throw CHostError(ErrorText("open", strPath));
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file.Get(), &size)) throw CHostError(ErrorText("read", strPath));
    // An empty blob would be accepted and change nothing: refused rather than reported as applied.
    if (size.QuadPart == 0) throw CHostError(strPath + " is empty");
    // Exactly 67108864 bytes still pass; the limit also keeps the casts to DWORD lossless.
    if (size.QuadPart > kMaxBlobBytes) throw CHostError(strPath + " is too large for a configuration");
    std::vector<BYTE> blob(size_t(size.QuadPart));
    DWORD cbRead = 0;
    // A short read counts as a failure, since the rest of the blob would be zeros that look like
    // data.
    if (!::ReadFile(file.Get(), blob.data(), DWORD(blob.size()), &cbRead, nullptr) || cbRead != blob.size())
        throw CHostError(ErrorText("read", strPath));
    return blob;
}

void WriteBlobFile(const std::string& strPath, const std::vector<BYTE>& blob) {
    // CREATE_ALWAYS empties an existing file at once, so the blob must be complete before this
    // call.
    CUniqueFile file(::CreateFileA(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file) throw CHostError(ErrorText("create", strPath));
    DWORD cbWritten = 0;
    if (!::WriteFile(file.Get(), blob.data(), DWORD(blob.size()), &cbWritten, nullptr) || cbWritten != blob.size())
        throw CHostError(ErrorText("write", strPath));
}

std::vector<BYTE> FetchConfiguration(IDataScanningInterface* pPlugin) {
    DWORD cbStored = 0;
    DWORD cbSize = pPlugin->GetConfiguration(nullptr, &cbStored);
    if (cbSize & kErrorBit) throw CHostError("GetConfiguration returned " + DescribeHostCode(cbSize));
    // The size comes back twice and must agree: 1200 returned and 1200 stored go on, 1200 and 1000
    // throw, and so does 0.
    if (cbSize == 0 || cbSize != cbStored)
        throw CHostError("GetConfiguration's sizing pass returned " + std::to_string(cbSize) + " and stored " +
                         std::to_string(cbStored));
    std::vector<BYTE> blob(cbSize);
    DWORD cbLength = cbSize;
    // With a buffer the return value is a result code and no longer a size, hence the comparison
    // with DSA_OK.
    DWORD dwResult = pPlugin->GetConfiguration(blob.data(), &cbLength);
    if (dwResult != DSA_OK) throw CHostError("GetConfiguration returned " + DescribeHostCode(dwResult));
    return blob;
}

int RunConfig(const std::vector<std::string>& args) {
    CCommandLine cmd(args, {});
    const std::vector<std::string>& operands = cmd.Operands();
    const bool bExport = operands.size() == 2 && operands[0] == "export";
    const bool bImport = operands.size() == 2 && operands[0] == "import";
    if (!bExport && !bImport) throw CHostError("config wants \"export FILE\" or \"import FILE\"");
    const std::string& strPath = operands[1];
    // The file is read before the start, so that a bad one leaves the plug-in untouched.
    std::vector<BYTE> blob;
    if (bImport) blob = ReadBlobFile(strPath);

    // Declared before the interface, so that the interface is destroyed first and the plug-in
    // stopped after it.
    CHostSession session(nullptr);
    std::unique_ptr<CPluginInterface> plugin = session.NewInterface();
    return bExport ? Export(plugin->Get(), strPath) : Import(plugin->Get(), strPath, blob);
}
