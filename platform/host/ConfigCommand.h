// "veltrane-host config export FILE" and "config import FILE": the service's configuration
// blob fetched into a file, or a file handed to the service, which applies and saves it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "sdk/host/DataScanningInterface.h"

extern const char kConfigUsage[];

// The blob as the host fetches it: a sizing pass, then the blob into a buffer of that size.
// Throws CHostError when the plug-in refuses or the two passes disagree.
std::vector<BYTE> FetchConfiguration(IDataScanningInterface* pPlugin);

// kExitPassed when the blob was written, or handed over and answered with DSA_OK;
// kExitError otherwise.
int RunConfig(const std::vector<std::string>& args);
