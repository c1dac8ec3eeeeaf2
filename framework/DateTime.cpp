#include "framework/DateTime.h"

#include <oleauto.h>

#include <cmath>
#include <ctime>

namespace {

constexpr double kMinDate = -657434.0;              // 1 January 100
constexpr double kMaxDate = 2958465.99999;          // 31 December 9999, 23:59:59

// Day number of a proleptic Gregorian date, counted from 1 March of year 0.
long DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

void CivilFromDays(long z, int& y, int& m, int& d) {
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

const long kDaysFrom0000To1899_12_30 = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

}  // namespace

COleDateTime::COleDateTime(const SYSTEMTIME& st) {
    SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

bool COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
    bool ok = nYear >= 100 && nYear <= 9999 && nMonth >= 1 && nMonth <= 12 && nDay >= 1 &&
              nDay <= DaysInMonth(nYear, nMonth) && nHour >= 0 && nHour < 24 && nMin >= 0 && nMin < 60 &&
              nSec >= 0 && nSec < 60;
    if (!ok) {
        m_dt = 0.0;
        m_status = invalid;
        return false;
    }
    double days = double(DaysFromCivil(nYear, nMonth, nDay) - kDaysFrom0000To1899_12_30);
    double fraction = (nHour * 3600.0 + nMin * 60.0 + nSec) / 86400.0;
    // Before the epoch the fraction still counts forward within the day.
    m_dt = days >= 0 ? days + fraction : days - fraction;
    m_status = valid;
    return true;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const {
    if (m_status != valid || m_dt < kMinDate || m_dt > kMaxDate) return false;
    double days = std::trunc(m_dt);
    long seconds = std::lround(std::fabs(m_dt - days) * 86400.0);
    if (seconds >= 86400) {  // rounding reached midnight
        seconds -= 86400;
        days += m_dt >= 0 ? 1 : -1;
    }
    int y, m, d;
    CivilFromDays(long(days) + kDaysFrom0000To1899_12_30, y, m, d);
    st = SYSTEMTIME{};
    st.wYear = WORD(y);
    st.wMonth = WORD(m);
    st.wDay = WORD(d);
    st.wDayOfWeek = WORD(((long(days) % 7) + 7 + 6) % 7);  // 30 December 1899 was a Saturday
    st.wHour = WORD(seconds / 3600);
    st.wMinute = WORD(seconds / 60 % 60);
    st.wSecond = WORD(seconds % 60);
    return true;
}

CString COleDateTime::Format(const char* pszFormat) const {
    SYSTEMTIME st;
    if (!pszFormat || !GetAsSystemTime(st)) return CString();
    std::tm tm{};
    tm.tm_year = st.wYear - 1900;
    tm.tm_mon = st.wMonth - 1;
    tm.tm_mday = st.wDay;
    tm.tm_hour = st.wHour;
    tm.tm_min = st.wMinute;
    tm.tm_sec = st.wSecond;
    tm.tm_wday = st.wDayOfWeek;
    tm.tm_yday = int(DaysFromCivil(st.wYear, st.wMonth, st.wDay) - DaysFromCivil(st.wYear, 1, 1));
    tm.tm_isdst = -1;
    char buffer[256];
    size_t n = std::strftime(buffer, sizeof buffer, pszFormat, &tm);
    return CString(buffer, int(n));
}

CString COleDateTime::Format() const {
    BSTR text = nullptr;
    if (m_status != valid || FAILED(::VarBstrFromDate(m_dt, LOCALE_USER_DEFAULT, 0, &text))) return CString();
    int length = int(::SysStringLen(text));
    int size = ::WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    CString result;
    if (size > 0) {
        ::WideCharToMultiByte(CP_ACP, 0, text, length, result.GetBuffer(size), size, nullptr, nullptr);
        result.ReleaseBuffer(size);
    }
    ::SysFreeString(text);
    return result;
}
