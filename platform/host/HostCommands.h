// The host's commands: each takes the words after its name and returns the exit status.
#pragma once

#include <string>
#include <vector>

enum HostExitStatus { kExitPassed = 0, kExitRejected = 1, kExitError = 2 };

using HostCommandFunc = int (*)(const std::vector<std::string>& args);

struct HostCommand {
    const char* pszName;
    const char* pszUsage;  // the operands and options, after the command's name
    HostCommandFunc pfnRun;
};
