#include "AllocationFailure.h"

#include <atomic>
#include <cstddef>
#include <new>

extern "C" void* __real_malloc(size_t cb);
extern "C" void* __real_realloc(void* p, size_t cb);

namespace {

std::atomic<bool> g_bArmed{false};
std::atomic<long> g_nAsked{0};
std::atomic<long> g_nNth{0};    // 0: every allocation fails
std::atomic<long> g_nFirst{0};  // while above 0: only the first ones fail

bool Fails() {
    if (!g_bArmed) return false;
    long n = ++g_nAsked;
    if (g_nFirst > 0) return n <= g_nFirst;
    long nth = g_nNth;
    return nth == 0 || n == nth;
}

// The runtime creates some of its own locks lazily, with an allocation: the unwinder's on the
// first exception, and the emergency exception pool's on the first exception whose own
// allocation fails. Were that lock's allocation to fail too, the runtime would throw for ever.
// So both are created before any failure is asked for: a failed allocation, then a failed
// allocation of its exception, and the pool's lock allocated.
void WarmUpTheRuntime() {
    static bool bDone = false;
    if (bDone) return;
    bDone = true;
    try {
        throw 0;
    } catch (...) {
    }
    g_nAsked = 0;
    g_nFirst = 2;
    g_bArmed = true;
    try {
        static_cast<void>(::operator new(16));
    } catch (const std::bad_alloc&) {
    }
    g_bArmed = false;
    g_nFirst = 0;
}

}  // namespace

void FailAllocations(long nth) {
    WarmUpTheRuntime();
    g_nAsked = 0;
    g_nNth = nth;
    g_bArmed = true;
}

long StopFailingAllocations() {
    g_bArmed = false;
    return g_nAsked;
}

extern "C" void* __wrap_malloc(size_t cb) { return Fails() ? nullptr : __real_malloc(cb); }
extern "C" void* __wrap_realloc(void* p, size_t cb) { return Fails() ? nullptr : __real_realloc(p, cb); }
