/*
 * Builds the text of signature bases with matching markers and names, and serves data to a reader
 * through a named pipe. A test hands out the pipe's path, calls WaitOpened, writes, and ends the
 * data with Close.
 */
#include "tests/platform/engine/TestFiles.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::atomic<unsigned> g_nextId{0};

// The process id separates test processes running at the same time, the counter separates calls
// within one.
std::string UniqueName(const char* pszPrefix) {
    char sz[64];
    std::snprintf(sz, sizeof(sz), "%s-%lu-%u", pszPrefix, GetCurrentProcessId(), g_nextId++);
    return sz;
}

}  // namespace

// Fields are split by blanks, so a name must not contain one; the pattern may, as it is written in
// hex.
std::string BasesText(unsigned uVersion, const char* pszDate, const std::vector<CTestSignature>& signatures) {
    std::ostringstream text;
    text << "ZNTBASES " << uVersion << ' ' << pszDate << ' ' << signatures.size() << '\n';
    for (const CTestSignature& sig : signatures) text << sig.nKind << ' ' << sig.strName << ' ' << Hex(sig.strPattern) << '\n';
    return text.str();
}

std::string Marker(int nKind) {
    char sz[32];
    std::snprintf(sz, sizeof(sz), "ZNT-TEST-KIND-%02d", nKind);
    return sz;
}

std::string ThreatName(int nKind) {
    char sz[32];
    std::snprintf(sz, sizeof(sz), "Test.Kind.%02d", nKind);
    return sz;
}

std::string ReadTextFile(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

CPipeSource::CPipeSource()
    : m_strPath("\\\\.\\pipe\\" + UniqueName("znt-engine-test")),
      m_hPipe(CreateNamedPipeA(m_strPath.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0,
                               nullptr)) {}

CPipeSource::~CPipeSource() { Close(); }

bool CPipeSource::WaitOpened() {
    // A client that connected before this call makes ConnectNamedPipe fail with
    // ERROR_PIPE_CONNECTED, which is a success here.
    return ConnectNamedPipe(m_hPipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
}

bool CPipeSource::Write(const std::string& data) {
    DWORD cbWritten = 0;
    return WriteFile(m_hPipe, data.data(), static_cast<DWORD>(data.size()), &cbWritten, nullptr) &&
           cbWritten == data.size();
}

void CPipeSource::Close() {
    // Lets the destructor run after an explicit Close.
    if (m_hPipe == INVALID_HANDLE_VALUE) return;
    // Waits until the client has read everything; closing at once would discard unread bytes.
    FlushFileBuffers(m_hPipe);
    CloseHandle(m_hPipe);
    m_hPipe = INVALID_HANDLE_VALUE;
}
