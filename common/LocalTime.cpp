/*
 * Local time is computed from UTC with the bias that GetTimeZoneBias reports.
 */
#include "common/LocalTime.h"

COleDateTime GetLocalNow() {
    SYSTEMTIME st;
    ::GetSystemTime(&st);
    COleDateTime now(st);
    // m_dt counts days, so a bias of -60 minutes adds 1/24.
    now.m_dt -= GetTimeZoneBias() / (24.0 * 60.0);
    return now;
}

int GetTimeZoneBias() {
    TIME_ZONE_INFORMATION tzi{};
    switch (::GetTimeZoneInformation(&tzi)) {
        case TIME_ZONE_ID_STANDARD: return int(tzi.Bias + tzi.StandardBias);
        case TIME_ZONE_ID_DAYLIGHT: return int(tzi.Bias + tzi.DaylightBias);
        default: return int(tzi.Bias);
    }
}
