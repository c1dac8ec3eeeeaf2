/*
 * Runs a program with its output streams redirected into two pipes, reads both to the end, and
 * returns the texts with the exit code. The order in RunChild matters: pipes, process, closing the
 * parent's write ends, reading, and only then waiting for the exit.
 */
#include "ChildProcess.h"

#include <thread>
#include <vector>

#include "framework/UniqueHandle.h"

namespace {

// The parent's ends are not inherited, so the child's exit closes the pipe.
bool MakePipe(CUniqueHandle& read, CUniqueHandle& write) {
    // TRUE makes both ends inheritable; the last call takes that back for the read end.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE r = nullptr, w = nullptr;
    if (!::CreatePipe(&r, &w, &sa, 0)) return false;
    read.Reset(r);
    write.Reset(w);
    return ::SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0) != 0;
}

void ReadAll(HANDLE hPipe, std::string* pText) {
    char buffer[4096];
    DWORD cb = 0;
    while (::ReadFile(hPipe, buffer, sizeof buffer, &cb, nullptr) && cb > 0) pText->append(buffer, cb);
}

}  // namespace

std::string Quote(const std::string& strArgument) { return "\"" + strArgument + "\""; }

ChildResult RunChild(const std::string& strCommandLine) {
    ChildResult result;
    CUniqueHandle outRead, outWrite, errRead, errWrite;
    if (!MakePipe(outRead, outWrite) || !MakePipe(errRead, errWrite)) return result;

    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = outWrite.Get();
    si.hStdError = errWrite.Get();
    PROCESS_INFORMATION pi{};
    // CreateProcessA takes a writable, null-terminated buffer.
    std::vector<char> command(strCommandLine.begin(), strCommandLine.end());
    command.push_back('\0');
    if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
        return result;
    CUniqueHandle process(pi.hProcess), thread(pi.hThread);
    // While the parent holds these write ends the pipes never break, and ReadAll would not return.
    outWrite.Reset();
    errWrite.Reset();

    // Both pipes are drained at once: a child blocked on a full stderr pipe would never finish
    // stdout.
    std::thread errReader(ReadAll, errRead.Get(), &result.strErr);
    ReadAll(outRead.Get(), &result.strOut);
    errReader.join();
    ::WaitForSingleObject(process.Get(), INFINITE);
    ::GetExitCodeProcess(process.Get(), &result.dwExitCode);
    return result;
}
