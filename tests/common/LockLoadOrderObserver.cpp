#include "tests/common/LockLoadOrderObserver.h"

#include "common/LockAnalyser.h"

// This file links after the foundation library, so its object would be built before that
// library's objects of ordinary priority.
CLoadOrderObserver::CLoadOrderObserver()
    : bAnalyserBuilt(g_LockAnalyser.m_hGuardMutex != nullptr),
      bDumpNameBuilt(g_strLockDumpFileName == "LockAnalyserDumpFileYW.txt") {}

CLoadOrderObserver g_earlyObserver;
