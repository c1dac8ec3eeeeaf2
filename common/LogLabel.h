// The client address and user that label the application's own log lines, published for
// readers on any thread, the engine's and the updater's callbacks among them, without a lock.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdarg>
#include <string>
#include <vector>

class CLogLabel {
public:
    CLogLabel() = default;
    ~CLogLabel();
    CLogLabel(const CLogLabel&) = delete;
    CLogLabel& operator=(const CLogLabel&) = delete;

    // Writers are serialised by the caller. A null user withdraws the label (address 0 and
    // "<system>"); so does a label that cannot be copied. A replaced label is freed only once
    // no reader can still hold it.
    void Publish(DWORD dwClientAddress, const std::string* pUser) noexcept;

    // A line through the log writer with the label as it stands.
    void Line(int nLevel, BOOL bTrace, const char* pszText) const noexcept;
    void VPrintf(int nLevel, BOOL bTrace, const char* pszFormat, va_list args) const noexcept;

private:
    struct Label {
        DWORD dwClientAddress;
        std::string strUser;
    };
    // Holds the current label for one reader.
    class CReader;

    std::atomic<const Label*> m_pCurrent{nullptr};
    mutable std::atomic<LONG> m_nReaders{0};
    std::vector<const Label*> m_retired;  // the writer's only
};
