// ServiceTest: the start the engine and Perform fixtures share, and the controls of their
// probe modules.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "PluginTestSupport.h"
#include "tests/support/AppStateScope.h"

// A control function that a probe module exports; null when it has none of that name.
template <class F>
F ProbeControl(HMODULE hModule, const char* pszName) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(::GetProcAddress(hModule, pszName)));
}

// Logging on (session capable, enabled, blocked requests; allowed requests off), a service
// instance without an engine whose settings apply to all users. The lines are recorded, and
// the settings go back as they were after the tear-down, which finds no interface left.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The recorded line bodies that contain the text.
    std::vector<std::string> BodiesWith(const std::string& text);
    // The recorded line bodies of a level.
    std::vector<std::string> BodiesAt(int nLevel);

    CAppStateScope appState;
    RecordingSink sink;
};
