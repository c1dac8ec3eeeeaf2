// "veltrane-host console": the service in the host's process, the console instance in a
// child of it, the blobs handed over through temporary files that go with the command.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "HostRun.h"
#include "StagedFiles.h"

namespace {

bool PluginKeyHasValues() {
    HKEY hKey;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPluginKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
    DWORD nValues = 0, nSubkeys = 0;
    ::RegQueryInfoKeyA(hKey, nullptr, nullptr, nullptr, &nSubkeys, nullptr, nullptr, &nValues, nullptr, nullptr,
                       nullptr, nullptr);
    ::RegCloseKey(hKey);
    return nValues + nSubkeys > 0;
}

// The hand-over files the host makes in the temporary folder.
int HandOverFiles() {
    char szFolder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, szFolder);
    WIN32_FIND_DATAA data;
    HANDLE hFind = ::FindFirstFileA((std::string(szFolder) + "vhc*.tmp").c_str(), &data);
    if (hFind == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do ++n;
    while (::FindNextFileA(hFind, &data));
    ::FindClose(hFind);
    return n;
}

class HostConsole : public ::testing::Test {
protected:
    void SetUp() override { ResetRegistry(); }
    void TearDown() override { ResetRegistry(); }

    static ChildResult Host(const std::string& strArguments) { return RunHost(StageFolder(), strArguments); }
};

TEST_F(HostConsole, DialogThatDoesNotEndWithOkLeavesTheServiceUnchanged) {
    const int nFilesBefore = HandOverFiles();
    ChildResult run = Host("console");
    EXPECT_EQ(2u, run.dwExitCode) << run.strOut << run.strErr;
    EXPECT_NE(std::string::npos, run.strErr.find("ShowConfiguration returned DSA_ERROR_NOT_IMPLEMENTED")) << run.strErr;
    EXPECT_NE(std::string::npos, run.strErr.find("the console instance failed (exit status 2)")) << run.strErr;
    EXPECT_FALSE(HasLogLine(run.strOut, 1, "Configuration has changed")) << run.strOut;
    EXPECT_FALSE(PluginKeyHasValues()) << "the service saved a configuration";
    EXPECT_EQ(nFilesBefore, HandOverFiles()) << "the hand-over files are removed";
}

TEST_F(HostConsole, WrongArgumentsExitTwo) {
    for (const char* args : {"console extra", "console --bogus", "console --screenshots", "console-instance"}) {
        ChildResult run = Host(args);
        EXPECT_EQ(2u, run.dwExitCode) << args << ": " << run.strOut << run.strErr;
        EXPECT_FALSE(run.strErr.empty()) << args;
    }
    ChildResult usage = Host("help");
    EXPECT_NE(std::string::npos, usage.strOut.find("veltrane-host console [--screenshots FOLDER]")) << usage.strOut;
    EXPECT_EQ(std::string::npos, usage.strOut.find("console-instance")) << usage.strOut;
}

}  // namespace
