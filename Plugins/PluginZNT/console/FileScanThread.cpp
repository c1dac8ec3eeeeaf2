#include "Plugins/PluginZNT/console/FileScanThread.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <new>

#include "Plugins/PluginZNT/engine/EngineTable.h"
#include "framework/UniqueHandle.h"

namespace {

constexpr DWORD kCureArgument = 4;
constexpr DWORD kReportArgument = 1;
const wchar_t kLongPrefix[] = L"\\\\?\\";
const wchar_t kLongUncPrefix[] = L"\\\\?\\UNC\\";

bool EndsWithBackslash(const std::string& path) { return !path.empty() && path.back() == '\\'; }
bool EndsWithBackslash(const std::wstring& path) { return !path.empty() && path.back() == L'\\'; }

template <typename String>
String Join(const String& folder, const String& name) {
    return EndsWithBackslash(folder) ? folder + name : folder + String(1, '\\') + name;
}

// The engine and the file finder take paths of at most MAX_PATH - 1 characters; a longer
// one is refused, never cut.
bool TooLong(const std::string& path) { return path.size() >= MAX_PATH; }

std::wstring Wide(const std::string& text) {
    int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), n);
    return wide;
}

// The ANSI form; false when it would not name these very characters (a best-fit look-alike
// or a character the code page lacks).
bool ExactAnsi(const std::wstring& wide, std::string& ansi) {
    // Plain ASCII stands for itself in every ANSI code page: most names need no conversion.
    if (std::all_of(wide.begin(), wide.end(), [](wchar_t ch) { return ch < 0x80; })) {
        ansi.assign(wide.begin(), wide.end());
        return true;
    }
    BOOL usedDefault = FALSE;
    int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), nullptr, 0, nullptr,
                                  &usedDefault);
    ansi.assign(size_t(n), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), ansi.data(), n, nullptr,
                          &usedDefault);
    return !usedDefault && Wide(ansi) == wide;
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices whatever extension follows.
bool IsDeviceName(const std::wstring& name) {
    std::wstring base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    for (wchar_t& ch : base) ch = wchar_t(std::towupper(ch));
    if (base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL") return true;
    if (base.size() != 4 || (base.compare(0, 3, L"COM") != 0 && base.compare(0, 3, L"LPT") != 0)) return false;
    wchar_t digit = base[3];
    return (digit >= L'1' && digit <= L'9') || digit == L'\u00b9' || digit == L'\u00b2' || digit == L'\u00b3';
}

// A name that the system takes as it stands: no device, no trailing dot or blank to strip.
bool IsPlainName(const std::wstring& name) {
    return !name.empty() && name.back() != L'.' && name.back() != L' ' && !IsDeviceName(name);
}

std::wstring FullPathOf(const std::wstring& path) {
    DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    n = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    full.resize(n);
    return full;
}

// The form that names the item itself: no device names, nothing stripped.
std::wstring LongForm(const std::wstring& full) {
    if (full.compare(0, 4, kLongPrefix) == 0) return full;
    if (full.compare(0, 2, L"\\\\") == 0) return kLongUncPrefix + full.substr(2);
    return kLongPrefix + full;
}

std::wstring WithoutLongPrefix(const std::wstring& path) {
    if (path.compare(0, 8, kLongUncPrefix) == 0) return L"\\\\" + path.substr(8);
    if (path.compare(0, 4, kLongPrefix) == 0) return path.substr(4);
    return path;
}

std::wstring ShortPathOf(const std::wstring& path) {
    DWORD n = ::GetShortPathNameW(path.c_str(), nullptr, 0);
    if (n == 0) return std::wstring();
    std::wstring shortPath(n, L'\0');
    n = ::GetShortPathNameW(path.c_str(), shortPath.data(), n);
    shortPath.resize(n);
    return shortPath;
}

bool EveryNamePlain(const std::wstring& path) {
    size_t start = path.compare(0, 2, L"\\\\") == 0 ? 2 : path.find(L'\\') + 1;
    for (size_t end; start < path.size(); start = end + 1) {
        end = path.find(L'\\', start);
        if (end == std::wstring::npos) end = path.size();
        if (!IsPlainName(path.substr(start, end - start))) return false;
    }
    return true;
}

// The ANSI path that names exactly the file for the engine: as shown when that is exact,
// else the long form, else its short form; false when none is exact.
bool EngineForm(const CFileScanThread::CWalkPath& file, std::string& path) {
    if (file.bExact) {
        path = file.strShown;
        return true;
    }
    const std::wstring longForm = LongForm(file.strFull);
    if (ExactAnsi(longForm, path)) return true;
    const std::wstring shortForm = ShortPathOf(longForm);
    return !shortForm.empty() && ExactAnsi(shortForm, path);
}

// The path the shell may delete: it strips dots and blanks and opens devices, so only a
// path whose every name it takes as it stands; empty when there is none.
std::wstring ShellForm(const CFileScanThread::CWalkPath& file) {
    if (file.bExact) return file.strFull;
    std::wstring shortForm = WithoutLongPrefix(ShortPathOf(LongForm(file.strFull)));
    return !shortForm.empty() && EveryNamePlain(shortForm) ? shortForm : std::wstring();
}

CFileFacts FactsOf(DWORD dwAttributes, DWORD nSizeHigh, DWORD nSizeLow, const FILETIME& ftLastWrite,
                   const CFileScanThread::CWalkPath& file) {
    CFileFacts facts;
    facts.dwAttributes = dwAttributes;
    facts.nSize = (ULONGLONG(nSizeHigh) << 32) | nSizeLow;
    facts.ftLastWrite = ftLastWrite;
    facts.strShellPath = ShellForm(file);
    return facts;
}

CFileFacts FactsOfTarget(const CFileScanThread::CWalkPath& file) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(LongForm(file.strFull).c_str(), GetFileExInfoStandard, &data))
        data.dwFileAttributes = INVALID_FILE_ATTRIBUTES;
    return FactsOf(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime, file);
}

bool IsDots(const WIN32_FIND_DATAW& found) {
    return std::wcscmp(found.cFileName, L".") == 0 || std::wcscmp(found.cFileName, L"..") == 0;
}

CFileScanThread::CWalkPath EntryOf(const CFileScanThread::CWalkPath& folder, const std::wstring& name) {
    std::string ansi;
    bool exact = ExactAnsi(name, ansi) && IsPlainName(name);
    return {Join(folder.strShown, ansi), Join(folder.strFull, name), folder.bExact && exact};
}

// The system's error when the file is no longer there; 0 while it is.
DWORD VanishedError(const char* pszPath) {
    if (::GetFileAttributesA(pszPath) != INVALID_FILE_ATTRIBUTES) return 0;
    DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? error : 0;
}

// n / t x 100 in 32-bit floats. The x87 unit would keep the quotient in extended precision
// and give 53 for 53 / 100 where single precision gives 52.999996.
float EntryPercent(int nPosition, int nTotal) {
    volatile float quotient = float(nPosition) / float(nTotal);
    return quotient * 100.0f;
}

INT32 PercentBits(float fPercent) {
    INT32 bits;
    static_assert(sizeof bits == sizeof fPercent, "the percentage travels as the bits of a 32-bit float");
    std::memcpy(&bits, &fPercent, sizeof bits);
    return bits;
}

}  // namespace

void CRecordGate::Enter() {
    if (m_nUnhandled.load() >= kMaxUnhandledRecords && !m_bOpen.load()) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Set before the count is read again, so that the Leave that drains it sees it.
        m_bWaiting = true;
        m_drained.wait(lock, [&] { return m_bOpen.load() || m_nUnhandled.load() <= 0; });
        m_bWaiting = false;
    }
    ++m_nUnhandled;
}

void CRecordGate::Leave() {
    if (--m_nUnhandled > 0 || !m_bWaiting.load()) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_drained.notify_all();
}

void CRecordGate::Open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bOpen = true;
    m_drained.notify_all();
}

void ReleaseScanRecord(CScanJob* pJob) {
    auto* pRecord = static_cast<CFileScanRecord*>(pJob);
    if (pRecord->m_pGate) pRecord->m_pGate->Leave();
    delete pRecord;
}

CFileScanThread::CFileScanThread(const char* pszPath) : m_strPath(pszPath ? pszPath : "") {}

bool CFileScanThread::Start(UINT uMessage, HWND hWnd) {
    m_hWndTarget = hWnd;
    m_uMessage = uMessage;
    return CreateThread() != FALSE;
}

BOOL CFileScanThread::InitInstance() {
    try {
        // The target is the user's own path and goes as given.
        const CWalkPath target{m_strPath, FullPathOf(Wide(m_strPath)), true};
        if (IsDirectory()) {
            PostProgress(m_strPath.c_str(), SCAN_ITEM_FOLDER, SCAN_EVENT_START, 0.0f);
            ScanFolder(target);
        } else {
            PostProgress(m_strPath.c_str(), SCAN_ITEM_FILE, SCAN_EVENT_START, 0.0f);
            ScanOneFile(target, FactsOfTarget(target), 100.0f);
        }
    } catch (...) {
    }
    try {
        PostProgress("", 0, SCAN_EVENT_FINISHED, 100.0f);
    } catch (...) {
    }
    return FALSE;
}

bool CFileScanThread::Abort() {
    m_bStop = 1;
    m_pGate->Open();
    ZntCancel(m_hRequest);
    return true;
}

bool CFileScanThread::IsDirectory() const {
    DWORD attributes = ::GetFileAttributesA(m_strPath.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void CFileScanThread::ScanFolder(const CWalkPath& folder) {
    const char* pszFolder = folder.strShown.c_str();
    PostProgress(pszFolder, SCAN_ITEM_FOLDER, SCAN_EVENT_FOLDER, 0.0f);
    const std::string shownPattern = Join(folder.strShown, std::string("*.*"));
    if (TooLong(shownPattern)) {
        PostError(pszFolder, SCAN_ITEM_FOLDER, kPathTooLong, CScanResult(), 0.0f);
        PostProgress(pszFolder, SCAN_ITEM_FOLDER, SCAN_EVENT_FOLDER_DONE, 0.0f);
        return;
    }
    // Listed by the long form, so that every entry comes with its exact name.
    const std::wstring pattern = Join(LongForm(folder.strFull), std::wstring(L"*.*"));
    WIN32_FIND_DATAW found;
    int nTotal = 0;
    {
        CUniqueFind find(::FindFirstFileW(pattern.c_str(), &found));
        DWORD error = find ? 0 : ::GetLastError();
        // A folder that cannot be listed is an error, never a clean empty folder.
        if (error != 0 && error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES)
            PostError(pszFolder, SCAN_ITEM_FOLDER, HRESULT_FROM_WIN32(error), CScanResult(), 0.0f);
        for (bool more = bool(find); more && !Stopping(); more = ::FindNextFileW(find.Get(), &found) != FALSE)
            if (!IsDots(found)) ++nTotal;
    }
    CUniqueFind find(::FindFirstFileW(pattern.c_str(), &found));
    int nPosition = 0;
    for (bool more = bool(find); more && !Stopping(); more = ::FindNextFileW(find.Get(), &found) != FALSE) {
        if (IsDots(found)) continue;
        ++nPosition;
        const DWORD attributes = EntryAttributes(found);
        const CWalkPath entry = EntryOf(folder, found.cFileName);
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Linked folders are not entered: the walk stays inside the tree and cannot loop.
            if ((m_nMode & SCAN_MODE_RECURSE) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) ScanFolder(entry);
        } else {
            // An entry that came after the count is the folder's last step.
            float percent = nPosition <= nTotal ? EntryPercent(nPosition, nTotal) : 100.0f;
            ScanOneFile(entry, FactsOf(attributes, found.nFileSizeHigh, found.nFileSizeLow, found.ftLastWriteTime, entry),
                        percent);
        }
    }
    find.Reset();
    PostProgress(pszFolder, SCAN_ITEM_FOLDER, SCAN_EVENT_FOLDER_DONE, 0.0f);
}

void CFileScanThread::ScanOneFile(const CWalkPath& file, const CFileFacts& facts, float fPercent) {
    const char* pszShown = file.strShown.c_str();
    PostProgress(pszShown, SCAN_ITEM_FILE, SCAN_EVENT_FILE, fPercent);
    try {
        m_hRequest = 0;
        CScanResult result;
        std::string path;
        if (!EngineForm(file, path)) {
            PostError(pszShown, SCAN_ITEM_FILE, kNoExactName, result, fPercent, &facts);
            return;
        }
        if (TooLong(path)) {
            PostError(pszShown, SCAN_ITEM_FILE, kPathTooLong, result, fPercent, &facts);
            return;
        }
        // A stop that came before the engine had the file cancels it here: the engine's
        // cancel would find no request to end.
        if (Stopping()) {
            result.m_nKind = SCAN_CANCELLED;
            PostResult(pszShown, SCAN_ITEM_FILE, SCAN_EVENT_RESULT, &result, fPercent, &facts);
            return;
        }
        ScanContext context;
        context.m_pResult = &result;
        DWORD dwCure = (m_nMode & SCAN_MODE_CURE) ? kCureArgument : kReportArgument;
        HRESULT hr = ZntScanFile(path.c_str(), DWORD(m_nSecondArgument), DWORD(m_nScanMask), dwCure,
                                 DWORD(m_nFifthArgument), &context, const_cast<DWORD*>(&m_hRequest), &result);
        // A file that went away while the walk ran is an error of the walk, not a finding.
        if (hr < 0 || result.m_nKind == SCAN_ACCESS_DENIED) {
            if (DWORD error = VanishedError(path.c_str())) hr = HRESULT_FROM_WIN32(error);
        }
        if (hr >= 0)
            PostResult(pszShown, SCAN_ITEM_FILE, SCAN_EVENT_RESULT, &result, fPercent, &facts);
        else
            PostError(pszShown, SCAN_ITEM_FILE, hr, result, fPercent, &facts);
    } catch (...) {
    }
}

void CFileScanThread::PostError(const char* pszName, int nKind, HRESULT hr, CScanResult result, float fPercent,
                                const CFileFacts* pFacts) {
    char text[256];
    std::snprintf(text, sizeof text, "Error: %x", unsigned(hr));
    result.SetName(text);
    PostResult(pszName, nKind, SCAN_EVENT_ERROR, &result, fPercent, pFacts);
}

void CFileScanThread::PostProgress(const char* pszName, int nKind, int nType, float fPercent) {
    PostResult(pszName, nKind, nType, nullptr, fPercent);
}

void CFileScanThread::PostResult(const char* pszName, int nKind, int nType, const CScanResult* pResult,
                                 float fPercent, const CFileFacts* pFacts) {
    auto record = std::make_unique<CFileScanRecord>();
    record->m_bOwned = 1;
    record->m_object = CNamedValue(pszName, nKind);
    record->m_progress.Set(nType, PercentBits(fPercent));
    record->m_notifier = CScanNotifier(m_hWndTarget, m_uMessage);
    if (pResult) {
        record->m_result.m_nKind = pResult->m_nKind;
        record->m_result.SetName(pResult->m_szName);
        record->m_result.m_nExtra = pResult->m_nExtra;
    }
    if (pFacts) record->m_facts = *pFacts;
    m_pGate->Enter();
    record->m_pGate = m_pGate;
    // Ownership passes with the post; a record that could not be posted stays ours.
    CFileScanRecord* pRecord = record.release();
    if (!pRecord->Deliver()) ReleaseScanRecord(pRecord);
}
