/*
 * Carries out one update and reports it through the two callbacks. Run wraps Download, which takes
 * the folders from the settings record, finds the source and has SelectOffers load the newer files
 * into memory. Install then writes and renames them one at a time. Failures pass through Fail, so
 * a kUpdFailed progress event comes before the completion event that ends the run.
 */
#include "platform/updater/UpdateRun.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "common/ModulePath.h"
#include "sdk/engine/BasesFile.h"
#include "platform/updater/UpdateFiles.h"
#include "platform/updater/UpdateSource.h"

namespace {

// The folder name a record field points at, when it is set and terminated within its buffer.
std::optional<std::string> RecordFolder(const BYTE* pSettings, size_t nOffset) {
    const char* pszFolder;
    // The record is a plain byte buffer, so the pointer is copied out rather than read through a
    // cast, which would need a suitably aligned offset.
    std::memcpy(&pszFolder, pSettings + nOffset, sizeof(pszFolder));
    if (!pszFolder) return std::nullopt;
    size_t cch = strnlen(pszFolder, kUpdMaxFolderBytes);
    // strnlen returns its limit when it meets no terminator, so the longest name accepted has
    // kUpdMaxFolderBytes - 1 characters.
    if (cch == 0 || cch == kUpdMaxFolderBytes) return std::nullopt;
    return std::string(pszFolder, cch);
}

// The version of a valid bases file; nothing for a file that cannot be read or is malformed.
std::optional<DWORD> BasesVersion(const std::string& strPath, std::string* pContent, DWORD& dwError) {
    std::string text;
    dwError = ReadSmallFile(strPath, kMaxBasesFileBytes, text);
    if (dwError != ERROR_SUCCESS) return std::nullopt;
    // dwError stays ERROR_SUCCESS for a file that was read but does not parse, so "error 0" in the
    // log means that the content was refused.
    std::optional<CBasesFile> file = ParseBasesFile(text);
    if (!file) return std::nullopt;
    // The parsed file holds copies, not views, so the text can be moved away before the version is
    // returned.
    if (pContent) *pContent = std::move(text);
    return file->dwVersion;
}

}  // namespace

LONG CUpdateRun::Run(const BYTE* pSettings, const std::string& strEngineFolder) {
    LONG nResult;
    try {
        Progress(kUpdStarting, nullptr);
        Log("Update of the bases of the engine in %s", strEngineFolder.c_str());
        nResult = Download(pSettings);
    } catch (const std::bad_alloc&) {
        nResult = Fail(E_OUTOFMEMORY, nullptr);
    } catch (...) {
        nResult = Fail(E_UNEXPECTED, nullptr);
    }
    if (m_journal) {
        UpdaterJournalEvent event = {nResult, nullptr};
        m_journal(kUpdJournalCompletion, &event);
    }
    return nResult;
}

LONG CUpdateRun::Download(const BYTE* pSettings) {
    std::optional<std::string> bases = RecordFolder(pSettings, kUpdBasesFolderOffset);
    std::optional<std::string> download = RecordFolder(pSettings, kUpdDownloadFolderOffset);
    if (!bases || !download) {
        Log("The settings name no bases or download folder");
        return Fail(E_INVALIDARG, nullptr);
    }
    char szLibraryFolder[MAX_PATH];
    if (!GetModuleDirectory(szLibraryFolder, sizeof(szLibraryFolder)))
        return Fail(HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME), nullptr);
    std::string settings = JoinPath(szLibraryFolder, kUpdSettingsFileName), source;
    HRESULT hr = ReadUpdateSource(settings, szLibraryFolder, source);
    if (FAILED(hr)) {
        Log("No update source in %s (%08lX)", settings.c_str(), static_cast<unsigned long>(hr));
        return Fail(hr, settings.c_str());
    }
    // Checked before anything is listed: ListBasesFiles returns an empty list for a missing folder
    // too, which would be reported as invalid data.
    if (!IsFolder(source)) return Fail(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), source.c_str());
    Progress(kUpdSourceSelected, source.c_str());
    Progress(kUpdSelecting, nullptr);
    std::vector<COffer> offers;
    if (!SelectOffers(source, *bases, offers)) return Fail(HRESULT_FROM_WIN32(ERROR_INVALID_DATA), source.c_str());
    // SelectOffers returned true, so valid files exist, but none is newer than its installed
    // counterpart. No folder is created in this case.
    if (offers.empty()) return kUpdNothingToUpdate;
    // Both usually exist already; an updater makes sure.
    CreateDirectoryA(bases->c_str(), nullptr);
    // The results are ignored because an existing folder also makes the call fail. A folder that
    // is still missing shows up as the error of the write or rename in Install.
    CreateDirectoryA(download->c_str(), nullptr);
    for (const COffer& offer : offers) {
        LONG nResult = Install(offer, *bases, *download);
        // The first failure ends the run. Files installed before it stay in place, and the next
        // run skips them because their versions are no longer older.
        if (nResult != S_OK) return nResult;
    }
    return S_OK;
}

bool CUpdateRun::SelectOffers(const std::string& strSource, const std::string& strBases, std::vector<COffer>& offers) {
    bool bAnyValid = false;
    for (const WIN32_FIND_DATAA& fd : ListBasesFiles(strSource)) {
        const std::string name = fd.cFileName;
        COffer offer;
        DWORD dwError;
        std::optional<DWORD> offered = BasesVersion(JoinPath(strSource, name), &offer.strContent, dwError);
        if (!offered) {
            Log("%s is no valid bases file (error %lu)", name.c_str(), dwError);
            Progress(kUpdFileRejected, name.c_str());
            // A bad file is reported and passed over; it fails the run only if no other file in
            // the source is valid.
            continue;
        }
        bAnyValid = true;
        // A damaged installed file counts as no version at all: any valid one replaces it.
        std::string target = JoinPath(strBases, name);
        std::optional<DWORD> installed = BasesVersion(target, nullptr, dwError);
        // Taken from the file's presence, not from its version, so replacing a damaged file is
        // reported as an update and not as a new file.
        offer.bReplaces = GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES;
        Log("%s: version %lu offered, %lu installed", name.c_str(), *offered, installed.value_or(0));
        // With version 120 installed, an offered 120 or 119 is skipped and 121 is taken, so an
        // update never goes back to an older version.
        if (installed && *installed >= *offered) continue;
        offer.strName = name;
        offers.push_back(std::move(offer));
    }
    return bAnyValid;
}

// Written whole into the download folder first; only the rename reaches the bases folder.
LONG CUpdateRun::Install(const COffer& offer, const std::string& strBases, const std::string& strDownload) {
    const char* pszName = offer.strName.c_str();
    std::string downloaded = JoinPath(strDownload, offer.strName);
    Progress(kUpdDownloading, pszName);
    DWORD dwError = WriteWholeFile(downloaded, offer.strContent);
    if (dwError == ERROR_SUCCESS) {
        Progress(kUpdDownloaded, pszName);
        Progress(kUpdInstalling, pszName);
        // Both folders must be on one volume: MoveIntoPlace does not allow a copy, so across
        // volumes the rename fails and the file is not installed.
        dwError = MoveIntoPlace(downloaded, JoinPath(strBases, offer.strName));
        // MoveIntoPlace leaves its source on failure, so it is removed here; WriteWholeFile has
        // already cleaned up after its own failures.
        if (dwError != ERROR_SUCCESS) DeleteFileA(downloaded.c_str());
    }
    if (dwError != ERROR_SUCCESS) {
        Log("Installing %s failed (error %lu)", pszName, dwError);
        // The system error becomes a failure code, for example 5 (access denied) becomes
        // 0x80070005, which is not S_OK and so stops the loop in Download.
        return Fail(HRESULT_FROM_WIN32(dwError), pszName);
    }
    Progress(offer.bReplaces ? kUpdFileUpdated : kUpdNewFile, pszName);
    return S_OK;
}

LONG CUpdateRun::Fail(LONG nResult, const char* pszText) {
    Progress(kUpdFailed, pszText);
    return nResult;
}

void CUpdateRun::Progress(LONG nCode, const char* pszText) {
    if (!m_journal) return;
    // The event lives on this stack frame and its text belongs to the calling method, so a
    // callback that needs either later must copy it.
    UpdaterJournalEvent event = {nCode, pszText};
    m_journal(kUpdJournalProgress, &event);
}

void CUpdateRun::Log(const char* pszFormat, ...) {
    if (!m_log) return;
    char szText[1024];
    va_list args;
    va_start(args, pszFormat);
    // Longer text is cut to 1023 characters and still terminated.
    std::vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    m_log(szText);
}
