// The unpacked bytes of one archive member, read from its container's reader.
#pragma once

#include <zlib.h>

#include <cstdint>

#include "platform/engine/ObjectReader.h"

// Counts what it gives against the session's limits and keeps the CRC-32 of it.
class CMemberSource : public CByteSource {
public:
    uint32_t Crc() const { return m_uCrc; }
    uint64_t Unpacked() const { return m_cbUnpacked; }
    uint64_t Packed() const { return m_cbPacked; }
    // The member's data did not hold together: a truncated or invalid stream.
    bool Damaged() const { return m_bDamaged; }

protected:
    CMemberSource(CScanSession& session, CObjectReader& container) : m_session(session), m_container(container) {}
    // Accounts for cbOut bytes given from cbIn bytes taken; false once past a limit.
    bool Account(const BYTE* pOut, size_t cbOut, size_t cbIn);

    CScanSession& m_session;
    CObjectReader& m_container;
    bool m_bDamaged = false;

private:
    uint32_t m_uCrc = 0;
    uint64_t m_cbUnpacked = 0;
    uint64_t m_cbPacked = 0;
};

// A stored member: its cbSize bytes as they stand.
class CStoredSource : public CMemberSource {
public:
    CStoredSource(CScanSession& session, CObjectReader& container, uint64_t cbSize)
        : CMemberSource(session, container), m_cbLeft(cbSize) {}
    size_t Read(BYTE* p, size_t cb) override;

private:
    uint64_t m_cbLeft;
};

// A deflated member, raw (in a ZIP, at most cbPacked bytes of the container when it is
// known) or a gzip stream of one or more members, which zlib checks against their trailers.
class CInflateSource : public CMemberSource {
public:
    static constexpr uint64_t kUnknownSize = UINT64_MAX;
    enum class Format { Raw, Gzip };

    CInflateSource(CScanSession& session, CObjectReader& container, Format format, uint64_t cbPacked);
    ~CInflateSource() override;
    CInflateSource(const CInflateSource&) = delete;
    CInflateSource& operator=(const CInflateSource&) = delete;

    size_t Read(BYTE* p, size_t cb) override;
    // The deflate stream came to its end.
    bool Ended() const { return m_bEnded; }

private:
    bool NextGzipMember();

    z_stream m_stream{};
    bool m_bOpen = false;
    Format m_format;
    uint64_t m_cbLeft;
    bool m_bEnded = false;
};
