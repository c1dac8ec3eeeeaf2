// A static object of ordinary priority that records what it finds built when it is built.
#pragma once

struct CLoadOrderObserver {
    CLoadOrderObserver();
    bool bAnalyserBuilt;
    bool bDumpNameBuilt;
};

extern CLoadOrderObserver g_earlyObserver;
