#include "tests/platform/updater/UpdaterLibrary.h"

#include <utility>

#include "tests/support/TestPaths.h"

namespace {

std::vector<CJournalEntry> g_journal;
std::function<void(const CJournalEntry&)> g_journalHook;
std::vector<std::string> g_logTexts;

}  // namespace

CUpdaterLibrary::CUpdaterLibrary(const std::string& strPath) : m_hModule(LoadLibraryA(strPath.c_str())) {}

CUpdaterLibrary::~CUpdaterLibrary() {
    if (!m_hModule) return;
    Uninitialize();
    FreeLibrary(m_hModule);
}

LONG CUpdaterLibrary::InitializeEx(void* pSettings, UpdaterJournalFn journal, const char* pszEngineFolder) {
    return Typed<LONG(__cdecl*)(void*, int, UpdaterJournalFn, const char*, int)>("InitializeExA")(
        pSettings, 0, journal, pszEngineFolder, 1);
}

LONG CUpdaterLibrary::SetLogCallback(UpdaterLogFn log) {
    return Typed<LONG(__cdecl*)(UpdaterLogFn)>("SetLogCallback")(log);
}

LONG CUpdaterLibrary::DoDownload() { return Typed<LONG(__cdecl*)()>("DoDownload")(); }

LONG CUpdaterLibrary::Uninitialize() { return Typed<LONG(__cdecl*)()>("Uninitialize")(); }

std::string UpdaterDllPath() { return PathFromTest(ZNT_UPDATER_DLL); }

std::ostream& operator<<(std::ostream& out, const CJournalEntry& entry) {
    out << "{type " << entry.nType << ", code " << entry.nCode;
    if (entry.bText) out << ", \"" << entry.strText << '"';
    return out << '}';
}

CJournalEntry ProgressEntry(LONG nCode, const std::string& strText) {
    return {kUpdJournalProgress, nCode, true, strText};
}

CJournalEntry ProgressEntry(LONG nCode) { return {kUpdJournalProgress, nCode, false, ""}; }

CJournalEntry CompletionEntry(LONG nCode) { return {kUpdJournalCompletion, nCode, false, ""}; }

int __cdecl RecordJournal(int nType, const UpdaterJournalEvent* pEvent) {
    CJournalEntry entry = {nType, pEvent ? pEvent->nCode : -1, pEvent && pEvent->pszText,
                           pEvent && pEvent->pszText ? pEvent->pszText : ""};
    if (g_journalHook) g_journalHook(entry);
    g_journal.push_back(std::move(entry));
    return 0;
}

void ClearJournal() {
    g_journal.clear();
    g_journalHook = nullptr;
}

const std::vector<CJournalEntry>& Journal() { return g_journal; }

void SetJournalHook(std::function<void(const CJournalEntry&)> hook) { g_journalHook = std::move(hook); }

void __cdecl RecordLog(const char* pszText) { g_logTexts.push_back(pszText ? pszText : "<null>"); }

std::vector<std::string>& LogTexts() { return g_logTexts; }
