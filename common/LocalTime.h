// The local date and time, and the time-zone bias that leads to it from UTC.
#pragma once

#include "framework/DateTime.h"

// Now, in local time, without milliseconds.
COleDateTime GetLocalNow();
// Minutes, with UTC = local time + bias; standard or daylight bias included when in effect.
int GetTimeZoneBias();
