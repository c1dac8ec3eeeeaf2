// CLastError: code, operation and message of the last engine or update failure.
#pragma once

#include <windows.h>

#include <string>

class CLastError {
public:
    static constexpr HRESULT kNoFailure = 0x40000;  // the code while no failure has been recorded

    CLastError(HRESULT hr, const char* pszOperation, const char* pszMessage)
        : m_hr(hr), m_strOperation(pszOperation), m_strMessage(pszMessage) {}

    void Set(HRESULT hr, const char* pszOperation, const char* pszMessage) {
        m_hr = hr;
        m_strOperation = pszOperation;
        m_strMessage = pszMessage;
    }

    HRESULT m_hr;  // kNoFailure while no failure has been recorded
    std::string m_strOperation;
    std::string m_strMessage;
};
