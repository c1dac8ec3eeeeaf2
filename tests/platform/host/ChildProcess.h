// RunChild: runs a program to its end and captures what it wrote to stdout and stderr.
#pragma once

#include <windows.h>

#include <string>

struct ChildResult {
    DWORD dwExitCode = 0xFFFFFFFF;  // stays so when the program could not be started
    std::string strOut;
    std::string strErr;
};

// The command line as CreateProcess takes it: the program, quoted, then its arguments.
ChildResult RunChild(const std::string& strCommandLine);

// An argument quoted for the command line (paths with blanks).
std::string Quote(const std::string& strArgument);
