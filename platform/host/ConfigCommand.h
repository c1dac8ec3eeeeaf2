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

// No configuration blob is this large.
constexpr DWORD kMaxBlobBytes = 64 * 1024 * 1024;

// A blob file read whole (a missing, empty or oversized file throws CHostError), or written.
std::vector<BYTE> ReadBlobFile(const std::string& strPath);
void WriteBlobFile(const std::string& strPath, const std::vector<BYTE>& blob);

// kExitPassed when the blob was written, or handed over and answered with DSA_OK;
// kExitError otherwise.
int RunConfig(const std::vector<std::string>& args);
