// The update run against the probe updater: the calls and their arguments, the settings record
// as the updater sees it, the traces and event lines of each outcome, and one run at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PerformTestSupport.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/engine/UpdateRun.h"

namespace {

// The entries of a run that got past InitializeExA, in order. Uninitialize is called twice, which
// makes five calls per run. When initialising fails there is one Uninitialize and no download.
const std::vector<std::string> kFullRun = {"InitializeExA", "SetLogCallback", "DoDownload", "Uninitialize",
                                           "Uninitialize"};

// The probe records arguments as 32-bit values, so an expected pointer is cut to the same width
// before comparing.
DWORD U(const void* p) { return DWORD(reinterpret_cast<UINT_PTR>(p)); }

// Reads a value of the record by its byte offset.
template <class T>
T Field(const BYTE* pRecord, size_t offset) {
    T value;
    // Copied byte by byte, so the offset needs no alignment and the bytes need not have been
    // stored as a T.
    std::memcpy(&value, pRecord + offset, sizeof value);
    return value;
}

std::string Traced(const std::string& text) { return ExpectedBody("10.0.0.2", "bob", true, text); }
std::string Event(const std::string& text) { return ExpectedBody("10.0.0.2", "bob", false, text); }

// The probe is the engine folder's updater; the bases folder is a scratch folder.
class UpdateRunTest : public PerformTest {
protected:
    // The settings are complete before any object is created, because each object works from its
    // own snapshot of them. Both objects thus carry the proxy values.
    void SetUp() override {
        PerformTest::SetUp();
        // The scratch folder exists, but the "Bases" folder inside it is not created here. A test
        // can then tell from its presence whether the run got as far as making folders.
        bases = ScratchFolder("run-bases") + "Bases\\";
        theApp.m_config.m_strBasesFolder = bases;
        theApp.m_config.m_proxy.SetAddress("proxy.example");
        theApp.m_config.m_proxy.SetLoginName("updater-login");
        theApp.m_config.m_proxy.SetPassword("s3cret-pass");
        theApp.m_config.m_proxy.m_block.bUse = 1;
        theApp.m_config.m_proxy.m_block.nPort = 3128;
        theApp.m_config.m_proxy.m_block.bRequiresAuth = 1;
        target = NewInterface();  // the log target
        p = NewInterface(0x0A000002, "bob");
        // The settings record is a global that lives on from run to run, so bytes left by an
        // earlier test would otherwise be seen here.
        std::memset(&g_updaterSettings, 0, sizeof g_updaterSettings);
        sink.Clear();
    }
    void TearDown() override {
        std::memset(&g_updaterSettings, 0, sizeof g_updaterSettings);
        PerformTest::TearDown();
    }
    std::vector<std::string> Traces() { return BodiesAt(LOG_TRACE); }
    std::vector<std::string> Events() { return BodiesAt(LOG_EVENT); }
    // The traces of a run that reached the download, with what the download adds.
    std::vector<std::string> RunTraces(const std::vector<std::string>& download, const char* result) {
        std::vector<std::string> traces = {
            Traced("Perform() Method:6, Param:0 Length:0"),
            Traced("Update Process Starting\n"),
            Traced("Loading update engine from (" + CProbeUpdater::Folder() + ")"),
            Traced("Creating directories for bases(" + bases + ") and downloads(" + bases + "\\Temp)"),
            Traced("Initialize about to run\n"),
            Traced("Commencing update\n"),
        };
        // Whatever the download step logs falls between "Commencing update" and the uninitialise
        // line.
        for (const std::string& text : download) traces.push_back(Traced(text));
        traces.push_back(Traced("Uninitialising Updater SDK"));
        // The caller passes the result as signed decimal text, "0" for success or "-2147483648"
        // (0x80000000) for DSA_ERROR_FAILED.
        traces.push_back(Traced(std::string("[-] ZanthorDataScanningInterface::Perform() Returns [") + result + "]"));
        return traces;
    }

    CProbeUpdater probe;
    std::string bases;
    // Created before p. The updater's journal lines appear under this object's user, even though p
    // runs the update.
    ZanthorDataScanningInterface* target = nullptr;
    ZanthorDataScanningInterface* p = nullptr;
};

// Checks one good run from three sides: the arguments of the calls, the record byte by byte during
// the download, and the same record after the run.
TEST_F(UpdateRunTest, SuccessfulRunHandsTheUpdaterItsSettings) {
    // Bytes the run must leave as they are keep this mark.
    std::memset(&g_updaterSettings, 0xA5, sizeof g_updaterSettings);
    EXPECT_EQ(DSA_OK, p->Perform(6, nullptr, 0));
    EXPECT_EQ(DSA_OK, p->GetLastResult());
    EXPECT_EQ(kFullRun, probe.Entries());
    std::vector<ProbeUpdCall> calls = probe.Calls();
    // Stops here on a wrong count, since calls[0] to calls[2] are read by position.
    ASSERT_EQ(5u, calls.size());

    const ProbeUpdCall& init = calls[0];
    EXPECT_EQ(U(&g_updaterSettings), init.args[0]);
    EXPECT_EQ(0u, init.args[1]);
    EXPECT_EQ(U(reinterpret_cast<void*>(&UpdaterJournalCallback)), init.args[2]);
    // The folder is compared as text, while the record and both callbacks are compared by address.
    EXPECT_EQ(CProbeUpdater::Folder(), init.szFolder);
    EXPECT_EQ(1u, init.args[4]);
    EXPECT_EQ(U(reinterpret_cast<void*>(&UpdaterLogCallback)), calls[1].args[0]);

    const ProbeUpdCall& download = calls[2];
    // The record as the probe copied it during DoDownload. The live record is partly cleared
    // afterwards, so these values can be checked just from the copy.
    const BYTE* r = download.record;
    // The probe also keeps the texts that the record's pointers led to. Following those pointers
    // now would be wrong, because some of the storage ended with the run.
    EXPECT_EQ("Updater;QDB;CORE;BLST2", std::string(download.texts[PROBE_COMPONENTS]));
    EXPECT_EQ("kernel:i386;user:i386", std::string(download.texts[PROBE_PLATFORMS]));
    EXPECT_EQ("u0607g.xml", std::string(download.texts[PROBE_INDEX_FILE]));
    EXPECT_EQ("index", std::string(download.texts[PROBE_INDEX_NAME]));
    // The folder setting ends in a separator and the run adds another, so the expected text has
    // two.
    EXPECT_EQ(bases + "\\Temp", download.texts[PROBE_DOWNLOAD_FOLDER]);
    EXPECT_EQ(bases, download.texts[PROBE_BASES_FOLDER]);
    EXPECT_EQ(bases + "\\TQRV", download.texts[PROBE_TQRV_FOLDER]);
    EXPECT_EQ(1, r[0x10]);
    EXPECT_EQ(0u, Field<DWORD>(r, 0x40));
    EXPECT_EQ(0u, Field<DWORD>(r, 0x58));
    EXPECT_EQ(1, r[0x63]);
    EXPECT_EQ(1, r[0x7c]);
    EXPECT_EQ(1, r[0x7d]);
    EXPECT_EQ(300u, Field<DWORD>(r, 0x80));
    EXPECT_EQ(0, r[0x84]);
    // The proxy block is the snapshot's, its texts the snapshot's own.
    const UpdaterProxyBlock& block = p->m_config.m_proxy.m_block;
    // The block is compared as a whole, in its place from offset 0x64 up to 0x7c.
    EXPECT_EQ(0, std::memcmp(&block, r + 0x64, sizeof block));
    // Compares addresses and not texts: the updater is handed the snapshot's own characters, so
    // the object must stay alive until the run is over.
    EXPECT_EQ(U(p->m_config.m_proxy.m_strAddress.c_str()), Field<DWORD>(r, 0x68));
    EXPECT_EQ("proxy.example", std::string(download.texts[PROBE_PROXY_ADDRESS]));
    EXPECT_EQ("updater-login", std::string(download.texts[PROBE_PROXY_LOGIN]));
    EXPECT_EQ("s3cret-pass", std::string(download.texts[PROBE_PROXY_PASSWORD]));
    EXPECT_EQ(3128, Field<INT32>(r, 0x6c));
    // Each byte the run fills outside the proxy block. A four-byte value takes four entries, such
    // as 0x40 to 0x43 for the one at 0x40. A new field in the record has to be added here.
    const std::set<size_t> written = {0x08, 0x09, 0x0a, 0x0b, 0x10, 0x28, 0x29, 0x2a, 0x2b, 0x30, 0x31, 0x32,
                                      0x33, 0x34, 0x35, 0x36, 0x37, 0x40, 0x41, 0x42, 0x43, 0x48, 0x49, 0x4a,
                                      0x4b, 0x4c, 0x4d, 0x4e, 0x4f, 0x50, 0x51, 0x52, 0x53, 0x58, 0x59, 0x5a,
                                      0x5b, 0x63, 0x7c, 0x7d, 0x80, 0x81, 0x82, 0x83, 0x84};
    for (size_t i = 0; i < sizeof g_updaterSettings; ++i) {
        // A byte is kept if it is neither listed nor inside the proxy block. Offset 0x0c, for
        // example, must still hold the 0xA5 mark, while 0x64 to 0x7b belong to the block.
        bool kept = !written.count(i) && (i < 0x64 || i >= 0x7c);
        if (kept) {
            EXPECT_EQ(0xA5, r[i]) << "offset " << i;
        }
    }

    // After the run nothing points into the run's or the interface's storage; the rest stays.
    const BYTE* after = reinterpret_cast<const BYTE*>(&g_updaterSettings);
    for (size_t i = 0; i < sizeof g_updaterSettings; ++i) {
        // Two ranges are zeroed: the twelve bytes from 0x48, room for three 32-bit pointers, and
        // the proxy block. Every other byte must equal what the updater saw, marks included.
        bool cleared = (i >= 0x48 && i < 0x54) || (i >= 0x64 && i < 0x7c);
        EXPECT_EQ(cleared ? 0 : r[i], after[i]) << "offset " << i;
    }

    EXPECT_TRUE(FolderExists(bases));
    EXPECT_TRUE(FolderExists(bases + "\\Temp"));
    EXPECT_EQ(RunTraces({}, "0"), Traces());
    EXPECT_TRUE(Events().empty());
    // The proxy password goes to the updater but must not turn up in a line of any kind.
    for (const std::string& body : sink.Bodies()) EXPECT_EQ(std::string::npos, body.find("s3cret")) << body;
    EXPECT_EQ(nullptr, g_hUpdaterModule);
    EXPECT_EQ(CLastError::kNoFailure, p->m_config.m_lastError.m_hr);
}

// Runs two objects one after the other and looks at the record as the second run's first call
// finds it, before that run has filled it in.
TEST_F(UpdateRunTest, NextRunNeverSeesPointersOfAFinishedRun) {
    ASSERT_EQ(DSA_OK, p->Perform(6, nullptr, 0));
    ZanthorDataScanningInterface* other = NewInterface();
    ASSERT_EQ(DSA_OK, other->Perform(6, nullptr, 0));
    std::vector<ProbeUpdCall> calls = probe.Calls();
    // Two full runs of five calls each, so index 5 is the first call of the second run.
    ASSERT_EQ(10u, calls.size());
    const BYTE* seen = calls[5].record;  // the second run's InitializeExA
    EXPECT_EQ("InitializeExA", std::string(calls[5].szEntry));
    for (size_t i = 0x48; i < 0x54; ++i) EXPECT_EQ(0, seen[i]) << "offset " << i;
    for (size_t i = 0x64; i < 0x7c; ++i) EXPECT_EQ(0, seen[i]) << "offset " << i;
    // Shows that the cleanup clears just the two ranges and does not wipe the whole record.
    EXPECT_EQ(300u, Field<DWORD>(seen, 0x80));  // the last run's values stay
    EXPECT_NE(0u, Field<DWORD>(seen, 0x08));
}

// Each row sets what the four entries return and lists what must follow. A download code of 0 or
// 10 is a success and any other code here fails, even the positive 11. A failing log callback or
// uninitialise leaves a line but does not change the result.
TEST_F(UpdateRunTest, OutcomesOfTheUpdater) {
    const struct {
        const char* name;
        // In the order in which the run calls them. For initialising, the positive code 1 still
        // counts as success.
        LONG init, logCallback, download, uninit;
        DWORD expected;
        std::vector<std::string> entries;
        std::vector<std::string> downloadTraces;
        std::vector<std::string> events;
        // The last three fields describe the error record of the object. It is filled by a failed
        // download alone: the uninitialise and log callback failures leave it untouched.
        HRESULT errorCode;
        const char* errorOperation;
        // A code with a known text is stored as that text, and one without as hex in brackets, so
        // 11 becomes "(b)".
        const char* errorMessage;
    } cases[] = {
        {"nothing to update", 0, 0, 10, 0, DSA_OK, kFullRun, {"Nothing to update"}, {}, CLastError::kNoFailure, "", ""},
        {"positive initialise", 1, 0, 0, 0, DSA_OK, kFullRun, {}, {}, CLastError::kNoFailure, "", ""},
        {"failed download", 0, 0, LONG(0x8000FFFF), 0, DSA_ERROR_FAILED, kFullRun, {"Update failed - 8000ffff\n"},
         {"Unable to download antivirus database - update failed - Unexpected Error"}, HRESULT(0x8000FFFF),
         "zqDownload", "Unexpected Error"},
        {"unknown download code", 0, 0, 11, 0, DSA_ERROR_FAILED, kFullRun, {"Update failed - b\n"},
         {"Unable to download antivirus database - update failed - (b)"}, 11, "zqDownload", "(b)"},
        {"failed log callback", 0, 5, 0, 0, DSA_OK, kFullRun, {}, {"Setting updater log callback failed - 5\n"},
         CLastError::kNoFailure, "", ""},
        {"failed uninitialise", 0, 0, 0, LONG(0x80004005), DSA_OK, kFullRun, {},
         {"Uninitialising Updater SDK failed, result 80004005"}, CLastError::kNoFailure, "", ""},
        {"failed download and uninitialise", 0, 0, LONG(0x80070005), 2, DSA_ERROR_FAILED, kFullRun,
         {"Update failed - 80070005\n"},
         {"Unable to download antivirus database - update failed - General access denied error",
          "Uninitialising Updater SDK failed, result 00000002"},
         HRESULT(0x80070005), "zqDownload", "General access denied error"},
    };
    for (const auto& k : cases) {
        // All four codes are set in each row, so none carries over from the row before.
        probe.SetReturn("InitializeExA", k.init);
        probe.SetReturn("SetLogCallback", k.logCallback);
        probe.SetReturn("DoDownload", k.download);
        probe.SetReturn("Uninitialize", k.uninit);
        // A new object per row starts with an error record of its own, so the empty records
        // expected in the successful rows mean something.
        ZanthorDataScanningInterface* o = NewInterface(0x0A000002, "bob");
        theApp.m_config.m_lastError.Set(CLastError::kNoFailure, "", "");
        // The probe goes on collecting across rows. The number of calls so far is where this row's
        // entries begin.
        std::vector<ProbeUpdCall> before = probe.Calls();
        sink.Clear();
        EXPECT_EQ(k.expected, o->Perform(6, nullptr, 0)) << k.name;
        EXPECT_EQ(k.expected, o->GetLastResult()) << k.name;
        std::vector<std::string> entries = probe.Entries();
        EXPECT_EQ(k.entries, std::vector<std::string>(entries.begin() + before.size(), entries.end())) << k.name;
        std::vector<std::string> traces = RunTraces(k.downloadTraces, k.expected ? "-2147483648" : "0");
        // Position 5 lies between "Initialize about to run" at 4 and "Commencing update" at 5,
        // which is when the callback is set. The same text also appears as an event line.
        if (k.logCallback) traces.insert(traces.begin() + 5, Traced("Setting updater log callback failed - 5\n"));
        EXPECT_EQ(traces, Traces()) << k.name;
        std::vector<std::string> events;
        for (const std::string& text : k.events) events.push_back(Event(text));
        EXPECT_EQ(events, Events()) << k.name;
        EXPECT_EQ(k.errorCode, o->m_config.m_lastError.m_hr) << k.name;
        EXPECT_EQ(k.errorOperation, o->m_config.m_lastError.m_strOperation) << k.name;
        EXPECT_EQ(k.errorMessage, o->m_config.m_lastError.m_strMessage) << k.name;
        // The console's record is the application's: an update never touches it.
        EXPECT_EQ(CLastError::kNoFailure, theApp.m_config.m_lastError.m_hr) << k.name;
        EXPECT_EQ(nullptr, g_hUpdaterModule) << k.name;
    }
}

// A negative code from InitializeExA ends the run before the log callback and the download.
// Uninitialize is still called once, without its trace line, and the library is unloaded.
TEST_F(UpdateRunTest, FailedInitialiseEndsTheRun) {
    // 0x80004005 is E_FAIL. Windows knows it as "Unspecified error", the text expected in the
    // event line and in the error record.
    probe.SetReturn("InitializeExA", LONG(0x80004005));
    EXPECT_EQ(DSA_ERROR_FAILED, p->Perform(6, nullptr, 0));
    EXPECT_EQ(DSA_ERROR_FAILED, p->GetLastResult());
    EXPECT_EQ((std::vector<std::string>{"InitializeExA", "Uninitialize"}), probe.Entries());
    EXPECT_EQ((std::vector<std::string>{
                  Traced("Perform() Method:6, Param:0 Length:0"),
                  Traced("Update Process Starting\n"),
                  Traced("Loading update engine from (" + CProbeUpdater::Folder() + ")"),
                  Traced("Creating directories for bases(" + bases + ") and downloads(" + bases + "\\Temp)"),
                  Traced("Initialize about to run\n"),
                  Traced("Initialize failed - 80004005\n"),
                  Traced("[-] ZanthorDataScanningInterface::Perform() Returns [-2147483648]"),
              }),
              Traces());
    EXPECT_EQ(
        std::vector<std::string>{Event("Unable to initialise update mechanism - update failed - Unspecified error")},
        Events());
    const CLastError& error = p->m_config.m_lastError;
    EXPECT_EQ(HRESULT(0x80004005), error.m_hr);
    EXPECT_EQ("zqInitializeEx", error.m_strOperation);
    EXPECT_EQ("Unspecified error", error.m_strMessage);
    EXPECT_EQ(CLastError::kNoFailure, theApp.m_config.m_lastError.m_hr);
    // The log target is a bystander as well: the error belongs to the object that ran the update.
    EXPECT_EQ(CLastError::kNoFailure, target->m_config.m_lastError.m_hr);
    EXPECT_EQ(nullptr, g_hUpdaterModule);
    // The record was never filled: no pointer into this run's storage.
    EXPECT_EQ(0u, Field<DWORD>(reinterpret_cast<const BYTE*>(&g_updaterSettings), 0x4c));
}

// A library that cannot be loaded, or that lacks an entry, stops the run before any folder is made
// or any updater call happens.
TEST_F(UpdateRunTest, MissingOrIncompleteLibraryFailsBeforeAnythingRuns) {
    const struct {
        std::string folder;
        // Shown in decimal at the end of the event line: 126 for a module that is not found and
        // 127 for a missing entry.
        int error;
    } cases[] = {
        {ScratchFolder("no-updater"), ERROR_MOD_NOT_FOUND},
        {TestFolder("uprobe_lacking_DoDownload"), ERROR_PROC_NOT_FOUND},
        {TestFolder("uprobe_lacking_GetCurrentVersion"), ERROR_PROC_NOT_FOUND},
    };
    for (const auto& k : cases) {
        // Changed before the object is created, so that its snapshot has the folder under test.
        theApp.m_config.m_strEngineFolder = k.folder;
        ZanthorDataScanningInterface* o = NewInterface(0x0A000002, "bob");
        sink.Clear();
        EXPECT_EQ(DSA_ERROR_FAILED, o->Perform(6, nullptr, 0)) << k.folder;
        EXPECT_EQ(DSA_ERROR_FAILED, o->GetLastResult());
        EXPECT_EQ((std::vector<std::string>{
                      Traced("Perform() Method:6, Param:0 Length:0"),
                      Traced("Update Process Starting\n"),
                      Traced("Loading update engine from (" + k.folder + ")"),
                      Traced("Unable to load (" + k.folder + ")\n"),
                      Traced("[-] ZanthorDataScanningInterface::Perform() Returns [-2147483648]"),
                  }),
                  Traces());
        EXPECT_EQ(std::vector<std::string>{Event("Unable to load '" + k.folder + "' - update failed (" +
                                                 std::to_string(k.error) + ")")},
                  Events());
        EXPECT_EQ(nullptr, g_hUpdaterModule);
        // A library that did load but lacks an entry must be freed again, and a lookup by full
        // path shows that it is gone.
        EXPECT_EQ(nullptr, ::GetModuleHandleA((k.folder + "UpdSdk.dll").c_str()));
        EXPECT_FALSE(FolderExists(bases)) << "nothing else runs";
        // A load failure leaves an event line but, unlike a failed initialise or download, no
        // error record.
        EXPECT_EQ(CLastError::kNoFailure, o->m_config.m_lastError.m_hr);
    }
    EXPECT_TRUE(probe.Calls().empty());
}

// Event and updater lines hang on the database update switch, traces on the debug switch. The
// switches change what is logged and not what the run does or records.
TEST_F(UpdateRunTest, LinesNeedTheirSwitches) {
    probe.SetReturn("DoDownload", LONG(0x8000FFFF));
    // Two reports that would give updater lines if the switch were on, so the empty list below has
    // something to prove.
    probe.SetJournal({{3, 110, TRUE, ""}, {4, LONG(0x8000FFFF), TRUE, ""}});
    theApp.m_bLogDatabaseUpdates = 0;
    EXPECT_EQ(DSA_ERROR_FAILED, p->Perform(6, nullptr, 0));
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(BodiesAt(LOG_UPDATER).empty());
    EXPECT_FALSE(Traces().empty());
    // With both switches off a failed run leaves no line at all, yet its result and error code are
    // the same.
    theApp.m_bLogDebug = 0;
    sink.Clear();
    EXPECT_EQ(DSA_ERROR_FAILED, p->Perform(6, nullptr, 0));
    EXPECT_TRUE(sink.Bodies().empty());
    EXPECT_EQ(HRESULT(0x8000FFFF), p->m_config.m_lastError.m_hr);
}

// Four reports give three lines. The one with the code 2 gives none and its callback answers 1,
// while the others answer 0. The lines carry alice's name although bob's object runs the update.
TEST_F(UpdateRunTest, JournalReportsBecomeLinesOfTheLogTarget) {
    probe.SetJournal({{3, 110, TRUE, ""}, {3, 103, FALSE, "main.znb"}, {2, 0, TRUE, ""}, {4, 0, TRUE, ""}});
    EXPECT_EQ(DSA_OK, p->Perform(6, nullptr, 0));
    EXPECT_EQ((std::vector<int>{0, 0, 1, 0}), probe.JournalResults());
    EXPECT_EQ((std::vector<std::string>{
                  ExpectedBody("10.0.0.1", "alice", false, "Starting update "),
                  ExpectedBody("10.0.0.1", "alice", false, "Downloading file : main.znb [Busy]"),
                  ExpectedBody("10.0.0.1", "alice", false, "Update completed successfully [Done]"),
              }),
              BodiesAt(LOG_UPDATER));
}

// Each long text sits right at a limit, one character too long or just fitting.
TEST_F(UpdateRunTest, FolderTextsThatDoNotFitFailTheRun) {
    // Lengths in characters; each run folder holds 260 bytes with the terminator.
    const std::string root = ScratchFolder("long-run");
    const std::string longBases = root + std::string(254 - root.size(), 'b') + "\\";  // 255, 260 with "\Temp"
    const std::string fitBases = root + std::string(253 - root.size(), 'b') + "\\";   // 254, 259 with "\Temp"
    // 260 characters need 261 bytes, one more than the buffer has. With 259 the folder itself
    // fits, but adding the ten characters of "UpdSdk.dll" does not, so that case fails at loading
    // with error 3.
    const std::string longEngine = root + std::string(260 - root.size(), 'e');
    const std::string fitEngine = root + std::string(259 - root.size(), 'e');  // the library's path does not fit
    const struct {
        // An empty event marks the case that must succeed.
        std::string engine, bases, event;
    } cases[] = {
        {CProbeUpdater::Folder(), longBases, "Folder name too long '" + longBases + "\\Temp' - update failed"},
        {longEngine, bases, "Folder name too long '" + longEngine + "' - update failed"},
        {fitEngine, bases, "Unable to load '" + fitEngine + "' - update failed (3)"},
        {CProbeUpdater::Folder(), fitBases, ""},
    };
    for (const auto& k : cases) {
        theApp.m_config.m_strEngineFolder = k.engine;
        theApp.m_config.m_strBasesFolder = k.bases;
        ZanthorDataScanningInterface* o = NewInterface(0x0A000002, "bob");
        // The probe keeps its calls from earlier cases, so the count before the run is needed to
        // tell whether this one made any.
        std::vector<ProbeUpdCall> before = probe.Calls();
        sink.Clear();
        DWORD result = o->Perform(6, nullptr, 0);
        if (k.event.empty()) {
            EXPECT_EQ(DSA_OK, result);
            std::vector<ProbeUpdCall> calls = probe.Calls();
            ASSERT_EQ(before.size() + 5, calls.size());
            // The third call of the run is DoDownload. The folder must arrive uncut, at its full
            // 259 characters.
            EXPECT_EQ(fitBases + "\\Temp", calls[before.size() + 2].texts[PROBE_DOWNLOAD_FOLDER]);
            continue;
        }
        EXPECT_EQ(DSA_ERROR_FAILED, result) << k.event;
        // A text that is too long is refused before the first updater call, not cut and passed on.
        EXPECT_EQ(before.size(), probe.Calls().size()) << k.event;
        EXPECT_EQ(std::vector<std::string>{Event(k.event)}, Events());
    }
}

// The updater's module handle and settings record are globals shared by all objects, so two runs
// at once would overwrite each other's data. The second run has to wait for the first to finish.
TEST_F(UpdateRunTest, RunsWaitForEachOther) {
    // Slows the probe down so that the two threads really overlap. Without it the first run could
    // be over before the second one starts.
    probe.SetDelay(150);
    ZanthorDataScanningInterface* other = NewInterface();
    // Starts as 1, which is not DSA_OK, so a thread that stored nothing would be noticed. Each
    // thread writes its own element, and both are read after the joins.
    DWORD results[2] = {1, 1};
    std::thread first([&] { results[0] = p->Perform(6, nullptr, 0); });
    std::thread second([&] { results[1] = other->Perform(6, nullptr, 0); });
    first.join();
    second.join();
    EXPECT_EQ(DSA_OK, results[0]);
    EXPECT_EQ(DSA_OK, results[1]);
    // Two complete sequences back to back. It does not matter which thread goes first, but calls
    // of one run mixed into the other would break the order.
    std::vector<std::string> twice = kFullRun;
    twice.insert(twice.end(), kFullRun.begin(), kFullRun.end());
    EXPECT_EQ(twice, probe.Entries());
    EXPECT_EQ(nullptr, g_hUpdaterModule);
}

}  // namespace
