// Two pages for tests of memory that faults: the first readable and writable, the second with
// a protection of the test's choice (no access by default).
#pragma once

#include <windows.h>

#include <cstddef>

class CPagePair {
public:
    explicit CPagePair(DWORD dwSecondProtection = PAGE_NOACCESS)
        : m_p(static_cast<BYTE*>(::VirtualAlloc(nullptr, 2 * kPage, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))) {
        DWORD old;
        ::VirtualProtect(m_p + kPage, kPage, dwSecondProtection, &old);
    }
    ~CPagePair() { ::VirtualFree(m_p, 0, MEM_RELEASE); }
    CPagePair(const CPagePair&) = delete;
    CPagePair& operator=(const CPagePair&) = delete;

    BYTE* First() const { return m_p; }
    BYTE* Second() const { return m_p + kPage; }
    // The last n bytes of the first page, right before the second.
    BYTE* BeforeBorder(size_t n) const { return m_p + kPage - n; }
    // A pointer into the second page, as any type.
    template <class T>
    T* Faulting() const {
        return reinterpret_cast<T*>(Second());
    }

    static constexpr size_t kPage = 4096;

private:
    BYTE* m_p;
};
