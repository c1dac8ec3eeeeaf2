// Paths of what the build stages for a test, relative to the running test executable, so that
// a build that is moved still tests itself.
#pragma once

#include <string>

// The folder of the running executable, with its trailing backslash.
std::string TestExecutableFolder();
// A folder next to the running executable, with its trailing backslash.
std::string TestFolder(const char* pszName);
// The full path of a path relative to that folder ('/' or '\\'); no trailing backslash is added.
std::string PathFromTest(const std::string& strRelative);
