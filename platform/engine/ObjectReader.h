// Reading one object, the data itself or a member of an archive, with its bytes matched.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/engine/ScanSession.h"

// Where an object's bytes come from.
class CByteSource {
public:
    virtual ~CByteSource() = default;
    // Up to cb bytes into p; 0 at the end of the data, and once the session has stopped.
    virtual size_t Read(BYTE* p, size_t cb) = 0;
    // All of the object's bytes, when they lie in memory whole; nullptr otherwise.
    virtual const BYTE* Whole(size_t* pcb) const { return (void)pcb, nullptr; }
};

class CMemorySource : public CByteSource {
public:
    CMemorySource(const BYTE* pData, size_t cbData) : m_pBase(pData), m_cbBase(cbData), m_pData(pData), m_cbLeft(cbData) {}
    size_t Read(BYTE* p, size_t cb) override;
    const BYTE* Whole(size_t* pcb) const override { return *pcb = m_cbBase, m_pBase; }

private:
    const BYTE* m_pBase;
    size_t m_cbBase;
    const BYTE* m_pData;
    size_t m_cbLeft;
};

// A read failure ends the data; the system's error is kept for the scan's result.
class CFileSource : public CByteSource {
public:
    explicit CFileSource(HANDLE hFile) : m_hFile(hFile) {}
    size_t Read(BYTE* p, size_t cb) override;
    DWORD Error() const { return m_dwError; }

private:
    HANDLE m_hFile;
    DWORD m_dwError = 0;
};

// Every byte is matched once, in order, as it is read, so an object is matched as it stands
// whether or not it is also looked inside; the parsers then take the bytes from the buffer.
class CObjectReader {
public:
    // The most a parser may ask to see at once: a header with its extra field.
    static constexpr size_t kMaxNeed = 64 * 1024 + 64;

    CObjectReader(CScanSession& session, CByteSource& source);
    ~CObjectReader();  // the buffer goes back to the pool
    CObjectReader(const CObjectReader&) = delete;
    CObjectReader& operator=(const CObjectReader&) = delete;

    // True when at least cb (at most kMaxNeed) bytes are buffered; false when the data ends
    // first or the session has stopped.
    bool Need(size_t cb);
    const BYTE* Data() const { return m_buffer.data() + m_nStart; }
    size_t Size() const { return m_nEnd - m_nStart; }
    // At most Size() bytes.
    void Consume(size_t cb) { m_nStart += cb; }
    // Consumes cb bytes, reading on as needed: false when the data ends first.
    bool Skip(uint64_t cb);
    // Reads the rest of the object, so that the matcher and, for a member, its container see
    // all of it. Unless bWhole, it ends early once known clean.
    void Drain(bool bWhole);

    // The object is an archive being looked inside. Its bytes hold its stored members' bytes,
    // so a known-clean signature among them speaks for a member, not for the archive: only
    // the member's own scan may take it.
    void SetArchive() { m_bArchive = true; }
    // A known-clean signature in the object: it is not matched or looked into further.
    bool KnownClean() const { return m_bKnownClean && !m_bArchive; }
    // The session stopped or the object is known clean: parsing it has no purpose.
    bool Halted() const { return KnownClean() || m_session.Stopped(); }

private:
    bool Fill();
    void Match(const BYTE* p, size_t cb);

    CScanSession& m_session;
    CByteSource& m_source;
    std::vector<BYTE> m_buffer;
    size_t m_nStart = 0;
    size_t m_nEnd = 0;
    bool m_bEnd = false;
    bool m_bKnownClean = false;  // also: the matcher has stopped
    bool m_bArchive = false;
    uint32_t m_state = 0;
};
