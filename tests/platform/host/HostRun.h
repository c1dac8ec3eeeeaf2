// Runs of the host program and what they printed, with the registry it works on reset.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "sdk/host/HostRegistryKeys.h"

// The plug-in's settings gone, the console user's quick-scan options and the host's logging
// announcement with them.
void ResetRegistry();
// A REG_DWORD under the plug-in's key; 0xFFFFFFFF when there is none.
DWORD PluginDword(const char* pszName);

// The host of the deployment folder (with its trailing backslash) with the arguments.
ChildResult RunHost(const std::string& strFolder, const std::string& strArguments);

std::vector<std::string> Lines(const std::string& text);
bool HasLine(const std::string& text, const std::string& line);
// A log line "[LEVEL] <date, client, user, time>\tTEXT" whose TEXT matches the pattern.
bool HasLogLine(const std::string& text, int nLevel, const std::string& strTextPattern);
std::string RegexLiteral(const std::string& text);
// The page that follows its "NAME: KIND page, N bytes:" line: exactly N bytes, then a line end.
std::string PageAfter(const std::string& out, const std::string& header, size_t* pcbAnnounced);
