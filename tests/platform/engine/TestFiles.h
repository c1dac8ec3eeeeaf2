// Bases texts and a pipe that feeds a file scan at the test's own pace.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/HexText.h"
#include "tests/support/ScratchFolder.h"

struct CTestSignature {
    int nKind;
    std::string strName;
    std::string strPattern;  // raw bytes
};

// A bases file with a matching record count.
std::string BasesText(unsigned uVersion, const char* pszDate, const std::vector<CTestSignature>& signatures);
// "ZNT-TEST-KIND-03" for 3: the marker of the test bases.
std::string Marker(int nKind);
// "Test.Kind.03" for 3.
std::string ThreatName(int nKind);
std::string ReadTextFile(const std::string& strPath);

// A named pipe whose client end the engine opens as a file: the scan then waits for the data
// the test writes, so a request stays in flight for exactly as long as the test wants.
class CPipeSource {
public:
    CPipeSource();
    ~CPipeSource();
    CPipeSource(const CPipeSource&) = delete;
    CPipeSource& operator=(const CPipeSource&) = delete;

    const std::string& Path() const { return m_strPath; }
    // Returns once the engine has opened the pipe.
    bool WaitOpened();
    bool Write(const std::string& data);
    // The end of the data.
    void Close();

private:
    std::string m_strPath;
    HANDLE m_hPipe;
};
