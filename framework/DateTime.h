// COleDateTime: a date and time as days since 30 December 1899 (the fraction is the
// time of day), with a valid/invalid status.
#pragma once

#include <windows.h>

#include "framework/String.h"

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1 };

    COleDateTime() = default;
    explicit COleDateTime(double dt) : m_dt(dt) {}
    explicit COleDateTime(const SYSTEMTIME& st);  // milliseconds are dropped

    // Both return false and mark the value invalid when a field is out of range.
    bool SetDate(int nYear, int nMonth, int nDay) { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }
    bool SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);

    DateTimeStatus GetStatus() const { return m_status; }
    // Fills the broken-down time; false when the value is invalid or out of range.
    bool GetAsSystemTime(SYSTEMTIME& st) const;

    // The C library's strftime over the broken-down time; "" when the value is invalid.
    CString Format(const char* pszFormat) const;
    // The system's date-to-text conversion (VarBstrFromDate) in the user's default locale,
    // no flags; "" when the value is invalid or cannot be converted.
    CString Format() const;

    double m_dt = 0.0;
    DateTimeStatus m_status = valid;
};
