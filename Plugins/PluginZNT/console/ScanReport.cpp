#include "Plugins/PluginZNT/console/ScanReport.h"

#include <string>

#include "framework/FileException.h"
#include "framework/StdioFile.h"

namespace {

const char* Plural(int n, const char* pszOne, const char* pszMore) { return n == 1 ? pszOne : pszMore; }

std::string FolderOf(const char* pszPath) {
    std::string path = pszPath;
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

CString FormatScanReport(const ScanReportData& d) {
    CString text;
    text += "Zanthor AntiVirus for Veltrane Scan Result\n";
    text += "-------------------------------------------\n";
    text += "\n";
    text.AppendFormat("Scanning:      %s\n", d.strScanPath.GetString());
    text.AppendFormat("Started:       %s\n", d.timeStarted.Format().GetString());
    text.AppendFormat(d.bAborted ? "Aborted:       %s\n" : "Completed:     %s\n", d.timeEnded.Format().GetString());
    text += "\n";
    text.AppendFormat("Scanned:       %d %s in %d %s\n", d.nFiles, Plural(d.nFiles, "file", "files"), d.nFolders,
                      Plural(d.nFolders, "folder", "folders"));
    text += "\n";
    text.AppendFormat("Deleted:            %d\n", d.nDeleted);
    text.AppendFormat("Ignored:            %d\n", d.nIgnored);
    text.AppendFormat("Cleaned:            %d\n", d.nCleaned);
    text += "\n";
    text.AppendFormat("Clean:              %d\n", d.nClean);
    text.AppendFormat("Suspicious:         %d\n", d.nSuspicious);
    text.AppendFormat("Not scanned:        %d\n", d.nNotScanned);
    text.AppendFormat("Errors:             %d\n", d.nErrors);
    text.AppendFormat("Access denied:      %d\n", d.nAccessDenied);
    text.AppendFormat("Corrupted:          %d\n", d.nCorrupted);
    text.AppendFormat("Password Protected: %d\n", d.nPasswordProtected);
    text += "\n";
    text += "-Status-------------+-Virus----------------------------------+-Affected File------------------------\n";
    for (const ScanReportRow& row : d.rows)
        text.AppendFormat("%-20.20s|%-40.40s|%s\n", row.strStatus.GetString(), row.strAdditional.GetString(),
                          row.strFile.GetString());
    if (d.rows.empty()) text += "\nNo problems found\n\n";
    text += "--------------------+----------------------------------------+--------------------------------------\n";
    return text;
}

bool WriteTextFileWhole(const char* pszPath, const CString& text, DWORD* pdwError) {
    DWORD error = NO_ERROR;
    char temporary[MAX_PATH];
    if (!::GetTempFileNameA(FolderOf(pszPath).c_str(), "znt", 0, temporary)) {
        error = ::GetLastError();
    } else {
        try {
            CStdioFile file(temporary, CFile::modeCreate | CFile::modeWrite);
            file.WriteString(text);
            file.Close();
            if (!::MoveFileExA(temporary, pszPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                error = ::GetLastError();
        } catch (const CFileException& e) {
            error = DWORD(e.m_lOsError);
        }
        if (error != NO_ERROR) ::DeleteFileA(temporary);
    }
    if (pdwError) *pdwError = error;
    return error == NO_ERROR;
}

CString SaveFailureText(const char* pszPath, DWORD dwError) {
    CString text;
    text.Format("The report could not be saved to %s.\n\n", pszPath);
    // The exception only words the system's error code.
    text += CFileException(CFileException::OsErrorToException(LONG(dwError)), LONG(dwError), pszPath).GetErrorMessage();
    return text;
}
