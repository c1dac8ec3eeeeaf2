// The host's commands: each takes the words after its name and returns the exit status.
#pragma once

#include <string>
#include <vector>

// 1 is a rejected file for the scans and a failed run for a job such as the update.
enum HostExitStatus { kExitPassed = 0, kExitRejected = 1, kExitJobFailed = 1, kExitError = 2 };

using HostCommandFunc = int (*)(const std::vector<std::string>& args);

struct HostCommand {
    const char* pszName;
    const char* pszUsage;  // the operands and options, after the command's name; null: not listed
    HostCommandFunc pfnRun;
};
