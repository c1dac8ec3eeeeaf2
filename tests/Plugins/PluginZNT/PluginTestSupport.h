// Shared helpers of the plug-in's tests: a recording log sink, registry clean-up and
// engine folders for the test module.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/Log.h"
#include "tests/support/TestPaths.h"

struct LoggedLine {
    int level;
    std::string line;
};

// Collects every line the plug-in writes; registered as the host's sink while alive.
class RecordingSink : public IHostLogSink {
public:
    RecordingSink();
    ~RecordingSink();
    int Write(int nKind, int nLevel, const char* pszLine, const char* pszSource) override;

    std::vector<LoggedLine> Lines();
    // The lines without their date and time prefix (everything from the client address on).
    std::vector<std::string> Bodies();
    bool Contains(const std::string& text);
    void Clear();

    std::vector<std::string> sources;
    std::vector<int> kinds;

private:
    std::mutex m_mutex;
    std::vector<LoggedLine> m_lines;
};

// A line without its date and time prefix: everything from the client address on.
std::string LineBody(const std::string& line);

// The line body "client\tuser\tthread\t[Debug:\t]text" the writer builds on this thread.
std::string ExpectedBody(const std::string& client, const std::string& user, bool trace, const std::string& text);

// Every setting the blob and the registry carry away from its default, the users' flags
// among them as 5, with two changed templates alone in the template map.
void SetRichSettings();

// Every setting as the application object's constructor leaves it, with the built-in
// templates, an empty user tree and a service instance whose engine did not load.
void ResetApplication();

// Deletes the plug-in's registry keys and the host's settings key.
void ClearPluginRegistry();

// Every key and value below the plug-in's key, one line each in name order. The protected
// password is sealed afresh by every save: its line holds the text it unseals to.
std::string PluginRegistryExport();

// Holds the application lock on another thread while alive; meanwhile other threads give
// up waiting for it after a few milliseconds.
class CLockHolder {
public:
    CLockHolder();
    ~CLockHolder();
    CLockHolder(const CLockHolder&) = delete;
    CLockHolder& operator=(const CLockHolder&) = delete;

private:
    HANDLE m_hHeld;
    HANDLE m_hDone;
    DWORD m_dwOldTimeout;
    std::thread m_thread;
};
