// The folder of the running host program, where the plug-in is installed next to it.
#pragma once

#include <string>

// The folder with its trailing backslash; throws CHostError when the name cannot be read.
std::string HostFolder();
