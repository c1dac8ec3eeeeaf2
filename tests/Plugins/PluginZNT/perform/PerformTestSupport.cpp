/*
 * Implements the scratch-folder and file helpers, the wrapper around the probe updater's control
 * exports, and the fixture that points the application at that probe. The wrapper and the fixture
 * share one folder, so the module a test scripts and queries is the one in the configured engine
 * folder. A test scripts the probe, lets the plug-in run, then reads back the recorded calls; the
 * tear-down drops interfaces and updater references so that the next set-up finds no updater
 * loaded.
 */
#include "PerformTestSupport.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/engine/UpdaterBinding.h"
#include "tests/support/ScratchFolder.h"

std::string ScratchFolder(const char* pszName) {
    std::string root = TestFolder("scratch");
    ::CreateDirectoryA(root.c_str(), nullptr);
    std::string folder = root + pszName + "\\";
    // Leftovers have to go first: CreateDirectory fails on an existing folder, and that failure
    // throws here, while the one for the shared root is ignored because the root usually exists.
    RemoveTestFolder(folder);
    if (!::CreateDirectoryA(folder.c_str(), nullptr)) throw std::runtime_error("cannot create " + folder);
    return folder;
}

bool FolderExists(const std::string& path) {
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so the directory bit alone would report a missing
    // path as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened reads as an empty
// string, just like an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    // Flushing before the result is taken brings out write errors that would otherwise stay in the
    // buffer until the destructor, where nobody sees them.
    return bool(out.flush());
}

CProbeUpdater::CProbeUpdater() : m_hModule(::LoadLibraryA((Folder() + "UpdSdk.dll").c_str())) {
    SetReturn = ProbeControl<ProbeUpdSetReturnFn>(m_hModule, "ProbeUpdSetReturn");
    SetDelay = ProbeControl<ProbeUpdSetDelayFn>(m_hModule, "ProbeUpdSetDelay");
    m_pfnReset = ProbeControl<ProbeUpdResetFn>(m_hModule, "ProbeUpdReset");
    m_pfnSetJournal = ProbeControl<ProbeUpdSetJournalFn>(m_hModule, "ProbeUpdSetJournal");
    m_pfnCalls = ProbeControl<ProbeUpdCallsFn>(m_hModule, "ProbeUpdCalls");
    m_pfnJournalResults = ProbeControl<ProbeUpdJournalResultsFn>(m_hModule, "ProbeUpdJournalResults");
    if (!m_hModule || !m_pfnReset || !m_pfnCalls || !m_pfnSetJournal || !m_pfnJournalResults)
        throw std::runtime_error("the probe updater is missing");
    m_pfnReset();
}

CProbeUpdater::~CProbeUpdater() {
    // FreeLibrary drops only this object's reference; if the module stays mapped through another
    // one, its script and record would carry over without the reset.
    m_pfnReset();
    ::FreeLibrary(m_hModule);
}

std::vector<ProbeUpdCall> CProbeUpdater::Calls() {
    std::vector<ProbeUpdCall> calls(64);
    int n = m_pfnCalls(calls.data(), int(calls.size()));
    // The count returned may exceed the buffer, so it is capped: 3 calls give 3 entries, 70 would
    // give the 64 there is room for.
    calls.resize(size_t(n) < calls.size() ? size_t(n) : calls.size());
    return calls;
}

std::vector<std::string> CProbeUpdater::Entries() {
    std::vector<std::string> names;
    for (const ProbeUpdCall& call : Calls()) names.push_back(call.szEntry);
    return names;
}

std::vector<int> CProbeUpdater::JournalResults() {
    std::vector<int> results(16);
    int n = m_pfnJournalResults(results.data(), int(results.size()));
    results.resize(size_t(n) < results.size() ? size_t(n) : results.size());
    return results;
}

void CProbeUpdater::SetJournal(const std::vector<ProbeJournalEvent>& events) {
    m_pfnSetJournal(events.data(), int(events.size()));
}

const std::string& CProbeUpdater::Folder() {
    static const std::string folder = TestFolder("uprobe");
    return folder;
}

void PerformTest::SetUp() {
    // A module left loaded by an earlier test ends the set-up here, and the test body does not
    // run.
    ASSERT_EQ(nullptr, g_hUpdaterModule);
    ServiceTest::SetUp();
    theApp.m_bLogDebug = 1;
    theApp.m_bLogDatabaseUpdates = 1;
    theApp.m_config.m_strEngineFolder = CProbeUpdater::Folder();
    theApp.m_config.m_strBasesFolder = CProbeUpdater::Folder() + "Bases\\";
}

void PerformTest::TearDown() {
    // Interfaces go first, then the updater references still held, and the base fixture last.
    for (ZanthorDataScanningInterface* p : objects) p->Release();
    objects.clear();
    while (g_nUpdaterRefs > 0) UnloadUpdaterLibrary();
    ServiceTest::TearDown();
}

ZanthorDataScanningInterface* PerformTest::NewInterface(DWORD dwClientAddress, const char* pszUser) {
    ZanthorDataScanningInterface* p = theApp.InterfaceAdd();
    if (!p) throw std::runtime_error("no interface");
    // Listed at once, so TearDown releases it whatever the test does next.
    objects.push_back(p);
    // The labels a source setup would give; the object stays enabled without a ready engine.
    p->m_dwClientAddress = dwClientAddress;
    p->m_strUser = pszUser;
    // Comes after both the address and the user are set, so the application is told about the
    // finished pair.
    theApp.LabelChanged(p);
    return p;
}
