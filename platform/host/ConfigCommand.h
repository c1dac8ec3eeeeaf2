// "veltrane-host config export FILE" and "config import FILE": the service's configuration
// blob fetched into a file, or a file handed to the service, which applies and saves it.
#pragma once

#include <string>
#include <vector>

extern const char kConfigUsage[];

// kExitPassed when the blob was written, or handed over and answered with DSA_OK;
// kExitError otherwise.
int RunConfig(const std::vector<std::string>& args);
