// The engine folder that the console received from the service, for the quick-scan tests
// and programs: a folder next to the test program ("probe" or "bin"), with its Bases\.
#pragma once

#include "Plugins/PluginZNT/PluginZNT.h"
#include "tests/support/TestPaths.h"

inline void UseConsoleEngineFrom(const char* pszFolder) {
    theApp.m_config.m_strEngineFolder = TestFolder(pszFolder);
    theApp.m_config.m_strBasesFolder = TestFolder(pszFolder) + "Bases\\";
    theApp.m_bBasesFolderKnown = 1;
}
