#include "tests/platform/updater/UpdaterFixture.h"

#include <cstring>
#include <fstream>

void UpdaterTest::SetUp() {
    m_strBin = m_scratch.MakeFolder("bin");
    m_strBases = m_scratch.MakeFolder("bin\\Bases") + "\\";
    m_strDownload = m_strBases + "\\Temp";
    m_strSource = m_scratch.MakeFolder("updates");
    WriteText(SettingsFile(), "; where new bases come from\r\nSource=..\\updates\r\n");
    std::string dll = m_strBin + "\\UpdSdk.dll";
    ASSERT_TRUE(CopyFileA(UpdaterDllPath().c_str(), dll.c_str(), FALSE)) << UpdaterDllPath();
    m_library = std::make_unique<CUpdaterLibrary>(dll);
    ASSERT_NE(m_library->Module(), nullptr);
    ClearJournal();
    LogTexts().clear();
}

void UpdaterTest::TearDown() {
    m_library.reset();
    ClearJournal();
}

void UpdaterTest::WriteText(const std::string& strPath, const std::string& strContent) const {
    std::ofstream(strPath, std::ios::binary) << strContent;
}

LONG UpdaterTest::Download() {
    LONG nResult = m_library->InitializeEx(m_settings, RecordJournal, (m_strBin + "\\").c_str());
    if (nResult != 0) return nResult;
    const char* pszDownload = m_strDownload.c_str();
    const char* pszBases = m_strBases.c_str();
    std::memcpy(m_settings + kUpdDownloadFolderOffset, &pszDownload, sizeof(pszDownload));
    std::memcpy(m_settings + kUpdBasesFolderOffset, &pszBases, sizeof(pszBases));
    nResult = m_library->SetLogCallback(RecordLog);
    if (nResult != 0) return nResult;
    return m_library->DoDownload();
}

std::string BasesOfVersion(unsigned uVersion) {
    std::string name = "Test.Version." + std::to_string(uVersion);
    return BasesText(uVersion, "2024-03-01", {{1, name, "ZNT-UPDATE-" + std::to_string(uVersion)}});
}

bool FileExists(const std::string& strPath) { return GetFileAttributesA(strPath.c_str()) != INVALID_FILE_ATTRIBUTES; }
