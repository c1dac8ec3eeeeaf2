#include "platform/engine/ArchiveScanner.h"

#include <algorithm>
#include <memory>

#include "platform/engine/ArchiveMembers.h"

namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndRecord = 0x06054b50;
constexpr uint32_t kZip64EndRecord = 0x06064b50;
constexpr uint32_t kZip64Locator = 0x07064b50;
constexpr uint32_t kDigitalSignature = 0x05054b50;
constexpr uint32_t kDataDescriptor = 0x08074b50;
constexpr uint32_t kZip64Marker = 0xFFFFFFFF;

constexpr WORD kFlagEncrypted = 0x0001;
constexpr WORD kFlagDescriptor = 0x0008;
constexpr WORD kMethodStored = 0;
constexpr WORD kMethodDeflated = 8;

enum class Format { None, Zip, Gzip };

uint16_t Le16(const BYTE* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const BYTE* p) { return Le16(p) | static_cast<uint32_t>(Le16(p + 2)) << 16; }
uint64_t Le64(const BYTE* p) { return Le32(p) | static_cast<uint64_t>(Le32(p + 4)) << 32; }

Format FormatOf(const BYTE* p, size_t cb) {
    if (cb >= 4 && Le32(p) == kLocalHeader) return Format::Zip;
    if (cb >= 3 && p[0] == 0x1f && p[1] == 0x8b && p[2] == 8) return Format::Gzip;
    return Format::None;
}

bool ScanObject(CScanSession& session, CByteSource& source, unsigned nDepth);

// The 64-bit sizes of a local header's extra field stand in for the fields that hold the
// marker; true when the field is there.
bool ReadZip64Sizes(const BYTE* pExtra, size_t cbExtra, uint64_t& cbSize, uint64_t& cbPacked) {
    for (size_t pos = 0; pos + 4 <= cbExtra;) {
        size_t cbField = Le16(pExtra + pos + 2);
        if (Le16(pExtra + pos) == 0x0001) {
            const BYTE* p = pExtra + pos + 4;
            size_t cbHere = std::min(cbField, cbExtra - pos - 4);
            size_t at = 0;
            if (cbSize == kZip64Marker && at + 8 <= cbHere) cbSize = Le64(p + at), at += 8;
            if (cbPacked == kZip64Marker && at + 8 <= cbHere) cbPacked = Le64(p + at);
            return true;
        }
        pos += 4 + cbField;
    }
    return false;
}

// A ZIP read front to back as a stream, by its local headers, so that a nested one needs no
// seeking: the central directory is only checked against what came before it.
class CZipWalk {
public:
    CZipWalk(CScanSession& session, CObjectReader& reader, unsigned nDepth)
        : m_session(session), m_reader(reader), m_nDepth(nDepth) {}

    void Run() {
        while (!m_reader.Halted()) {
            if (!m_reader.Need(4)) return Damaged();
            if (Le32(m_reader.Data()) != kLocalHeader) return CentralDirectory();
            if (!Member()) return;
        }
    }

private:
    struct CHeader {
        WORD wFlags = 0;
        WORD wMethod = 0;
        uint32_t uCrc = 0;
        uint64_t cbPacked = 0;
        uint64_t cbSize = 0;
        bool bZip64 = false;
    };

    // False when the walk cannot go on.
    bool Member() {
        CHeader header;
        if (!ReadLocalHeader(header)) return Damaged(), false;
        ++m_nMembers;
        if (!m_session.Entry()) return false;
        bool bDescriptor = header.wFlags & kFlagDescriptor;
        if (header.wFlags & kFlagEncrypted) {
            m_session.Problem(kKindPasswordProtected);
            return SkipUnread(header, bDescriptor);
        }
        std::unique_ptr<CMemberSource> member;
        std::unique_ptr<CInflateSource> inflated;
        if (header.wMethod == kMethodDeflated) {
            inflated = std::make_unique<CInflateSource>(m_session, m_reader, CInflateSource::Format::Raw,
                                                        bDescriptor ? CInflateSource::kUnknownSize : header.cbPacked);
        } else if (header.wMethod == kMethodStored && !bDescriptor) {
            member = std::make_unique<CStoredSource>(m_session, m_reader, header.cbPacked);
        } else {
            // A method this engine does not unpack, or a stored member whose end cannot be found.
            m_session.Problem(kKindNotScanned);
            return SkipUnread(header, bDescriptor);
        }
        CMemberSource& source = inflated ? *inflated : *member;
        ScanObject(m_session, source, m_nDepth);
        if (m_reader.Halted()) return false;
        if (source.Damaged() || (inflated && !inflated->Ended())) return Damaged(), false;
        if (bDescriptor && !ReadDescriptor(header)) return Damaged(), false;
        // The data held together but disagrees with its header: a lying size or a bad CRC.
        if (source.Crc() != header.uCrc || source.Unpacked() != header.cbSize || source.Packed() != header.cbPacked)
            Damaged();
        // A stream that ended short of the header's packed size: the next header is after it.
        if (bDescriptor || source.Packed() >= header.cbPacked) return true;
        return m_reader.Skip(header.cbPacked - source.Packed()) || (Damaged(), false);
    }

    bool ReadLocalHeader(CHeader& header) {
        if (!m_reader.Need(30)) return false;
        const BYTE* p = m_reader.Data();
        header.wFlags = Le16(p + 6);
        header.wMethod = Le16(p + 8);
        header.uCrc = Le32(p + 14);
        header.cbPacked = Le32(p + 18);
        header.cbSize = Le32(p + 22);
        size_t cbName = Le16(p + 26);
        size_t cbExtra = Le16(p + 28);
        m_reader.Consume(30);
        // The name is not needed: members are scanned in memory and never written anywhere,
        // so a name that climbs out of a folder ("..") is harmless here.
        if (!m_reader.Skip(cbName) || !m_reader.Need(cbExtra)) return false;
        header.bZip64 = ReadZip64Sizes(m_reader.Data(), cbExtra, header.cbSize, header.cbPacked);
        m_reader.Consume(cbExtra);
        return true;
    }

    // After the member's data: an optional signature, the CRC and both sizes.
    bool ReadDescriptor(CHeader& header) {
        size_t cbSizes = header.bZip64 ? 16 : 8;
        if (!m_reader.Need(4)) return false;
        if (Le32(m_reader.Data()) == kDataDescriptor) m_reader.Consume(4);
        if (!m_reader.Need(4 + cbSizes)) return false;
        const BYTE* p = m_reader.Data();
        header.uCrc = Le32(p);
        header.cbPacked = header.bZip64 ? Le64(p + 4) : Le32(p + 4);
        header.cbSize = header.bZip64 ? Le64(p + 12) : Le32(p + 8);
        m_reader.Consume(4 + cbSizes);
        return true;
    }

    // A member left unpacked: its bytes are still matched as the container's.
    bool SkipUnread(const CHeader& header, bool bDescriptor) {
        if (bDescriptor) return false;  // its end is known only from the central directory
        return m_reader.Skip(header.cbPacked) || (Damaged(), false);
    }

    void CentralDirectory() {
        unsigned nCentral = 0;
        for (;;) {
            if (!m_reader.Need(4)) return Damaged();
            uint32_t uSignature = Le32(m_reader.Data());
            size_t cbFixed = 0;
            uint64_t cbVariable = 0;
            if (uSignature == kCentralHeader) {
                if (!m_reader.Need(46)) return Damaged();
                cbFixed = 46;
                cbVariable = Le16(m_reader.Data() + 28) + Le16(m_reader.Data() + 30) + Le16(m_reader.Data() + 32);
                ++nCentral;
            } else if (uSignature == kDigitalSignature) {
                if (!m_reader.Need(6)) return Damaged();
                cbFixed = 6;
                cbVariable = Le16(m_reader.Data() + 4);
            } else if (uSignature == kZip64EndRecord) {
                if (!m_reader.Need(12)) return Damaged();
                cbFixed = 12;
                cbVariable = Le64(m_reader.Data() + 4);
            } else if (uSignature == kZip64Locator) {
                cbFixed = 20;
            } else if (uSignature == kEndRecord) {
                if (!m_reader.Need(22)) return Damaged();
                unsigned nTotal = Le16(m_reader.Data() + 10);
                if (nCentral != m_nMembers || (nTotal != 0xFFFF && nTotal != nCentral % 0x10000)) Damaged();
                // The comment and anything after it are matched as the container's bytes.
                return;
            } else {
                return Damaged();
            }
            if (!m_reader.Need(cbFixed)) return Damaged();
            m_reader.Consume(cbFixed);
            if (!m_reader.Skip(cbVariable)) return Damaged();
        }
    }

    void Damaged() {
        if (!m_reader.Halted()) m_session.Problem(kKindCorrupted);
    }

    CScanSession& m_session;
    CObjectReader& m_reader;
    unsigned m_nDepth;
    unsigned m_nMembers = 0;
};

// A gzip file is one member, however many gzip members it concatenates.
void ScanGzip(CScanSession& session, CObjectReader& reader, unsigned nDepth) {
    if (!session.Entry()) return;
    CInflateSource member(session, reader, CInflateSource::Format::Gzip, CInflateSource::kUnknownSize);
    ScanObject(session, member, nDepth);
    if (!reader.Halted() && (member.Damaged() || !member.Ended())) session.Problem(kKindCorrupted);
}

// True when the object turned out known clean.
bool ScanObject(CScanSession& session, CByteSource& source, unsigned nDepth) {
    CObjectReader reader(session, source);
    Format format = reader.Need(4) ? FormatOf(reader.Data(), reader.Size()) : Format::None;
    if (format != Format::None) reader.SetArchive();
    if (format != Format::None && nDepth >= session.Limits().nMaxDepth) {
        session.LimitReached();
    } else if (format == Format::Zip) {
        CZipWalk(session, reader, nDepth + 1).Run();
    } else if (format == Format::Gzip) {
        ScanGzip(session, reader, nDepth + 1);
    }
    reader.Drain(nDepth > 0);
    return reader.KnownClean();
}

}  // namespace

bool StartsAsArchive(const BYTE* pData, size_t cbData) { return FormatOf(pData, cbData) != Format::None; }

CScanOutcome ScanObjectWith(const CBases& bases, const CArchiveLimits& limits, CByteSource& source, bool bLookInside,
                            const std::atomic<bool>& bCancel) {
    CScanSession session(bases, limits, bCancel);
    bool bKnownClean = false;
    if (bLookInside) {
        bKnownClean = ScanObject(session, source, 0);
    } else {
        CObjectReader reader(session, source);
        reader.Drain(false);
        bKnownClean = reader.KnownClean();
    }
    // Known-clean data ends its scan as clean, whatever its members gave before.
    if (bKnownClean && !session.Stopped()) return CScanOutcome{};
    return session.Result();
}
