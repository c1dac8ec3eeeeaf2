// The fixture of the download tests: an engine folder with a copy of the library, its settings file, bases and an update source.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/platform/engine/TestFiles.h"
#include "tests/platform/updater/UpdaterLibrary.h"

// <scratch>\bin\UpdSdk.dll with bin\UpdSdk.ini naming "..\updates", bin\Bases\ and <scratch>\updates\.
// The settings record is handed over empty and filled afterwards, as the plug-in does: the
// bases folder with its trailing backslash, the download folder that followed by "\Temp".
class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string BasesFile(const std::string& strName) const { return m_strBases + strName; }
    std::string DownloadFile(const std::string& strName) const { return m_strDownload + "\\" + strName; }
    std::string SourceFile(const std::string& strName) const { return m_strSource + "\\" + strName; }
    std::string SettingsFile() const { return m_strBin + "\\UpdSdk.ini"; }
    void WriteText(const std::string& strPath, const std::string& strContent) const;

    // InitializeExA, the record's folders filled, SetLogCallback, DoDownload.
    LONG Download();

    CScratchFolder m_scratch;
    std::string m_strBin;
    std::string m_strBases;
    std::string m_strDownload;
    std::string m_strSource;
    alignas(4) BYTE m_settings[kUpdSettingsRecordBytes] = {};
    std::unique_ptr<CUpdaterLibrary> m_library;
};

// A valid bases file of the given version with one signature named after the version.
std::string BasesOfVersion(unsigned uVersion);
bool FileExists(const std::string& strPath);
