#include "platform/engine/ArchiveScanner.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/ArchiveMembers.h"
#include "platform/engine/BufferPool.h"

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
constexpr size_t kEndRecordBytes = 22;
constexpr size_t kMaxComment = 0xFFFF;
constexpr size_t kCentralHeaderBytes = 46;
constexpr size_t kLocalHeaderBytes = 30;
constexpr size_t kZip64EndRecordBytes = 56;
constexpr size_t kZip64LocatorBytes = 20;
// An object read from a file or unpacked from a member is kept in memory up to this size,
// for a ZIP found by its end record; the data of a memory scan lies there already.
constexpr size_t kMaxKeptBytes = 16 * 1024 * 1024;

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

// The object's bytes as they are read, kept whole in memory unless they lie there already:
// a ZIP's end record comes last, and its directory may point anywhere before it.
class CKeptSource : public CByteSource {
public:
    explicit CKeptSource(CByteSource& source) : m_source(source), m_pDirect(source.Whole(&m_cbDirect)) {
        if (!m_pDirect) m_copy = g_scanBuffers.Take(0);
    }
    ~CKeptSource() override { g_scanBuffers.Give(std::move(m_copy)); }
    CKeptSource(const CKeptSource&) = delete;
    CKeptSource& operator=(const CKeptSource&) = delete;

    size_t Read(BYTE* p, size_t cb) override {
        size_t cbRead = m_source.Read(p, cb);
        m_cbRead += cbRead;
        m_bEnded = cbRead == 0;
        if (m_pDirect || !m_bKeeping) return cbRead;
        if (m_copy.size() + cbRead > kMaxKeptBytes) {
            m_bKeeping = false;
            std::vector<BYTE>().swap(m_copy);
        } else {
            m_copy.insert(m_copy.end(), p, p + cbRead);
        }
        return cbRead;
    }
    // Once the source has ended, all of it, unless it was too large to keep.
    const BYTE* Whole(size_t* pcb) const override {
        if (m_pDirect) return *pcb = m_cbDirect, m_pDirect;
        if (!m_bEnded || !m_bKeeping) return nullptr;
        return *pcb = m_copy.size(), m_copy.data();
    }
    uint64_t BytesRead() const { return m_cbRead; }
    // Whole() is to come only once the source has been read to its end.
    bool Keeping() const { return !m_pDirect && m_bKeeping; }

private:
    CByteSource& m_source;
    size_t m_cbDirect = 0;
    const BYTE* m_pDirect;
    std::vector<BYTE> m_copy;
    uint64_t m_cbRead = 0;
    bool m_bEnded = false;
    bool m_bKeeping = true;
};

// A ZIP as unzip tools find it: by its end record, the last one in the data, whose
// directory gives where each member's local header is. Whatever lies before the archive
// (a self-extracting program, a spanning marker, another archive) shifts every offset alike.
struct CZipDirectory {
    size_t nStart = 0;  // of the central directory
    size_t nEnd = 0;
    uint64_t nShift = 0;  // the bytes before the archive
};

bool DirectoryAt(const BYTE* p, size_t nRecord, CZipDirectory& directory) {
    uint64_t cbDirectory = Le32(p + nRecord + 12);
    uint64_t nOffset = Le32(p + nRecord + 16);
    size_t nDirectoryEnd = nRecord;
    const size_t nLocator = nRecord - std::min(nRecord, kZip64LocatorBytes);
    if ((cbDirectory == kZip64Marker || nOffset == kZip64Marker) && nLocator >= kZip64EndRecordBytes &&
        Le32(p + nLocator) == kZip64Locator) {
        const size_t nZip64 = nLocator - kZip64EndRecordBytes;
        if (Le32(p + nZip64) != kZip64EndRecord) return false;
        cbDirectory = Le64(p + nZip64 + 40);
        nOffset = Le64(p + nZip64 + 48);
        nDirectoryEnd = nZip64;
    }
    if (cbDirectory > nDirectoryEnd || nOffset > nDirectoryEnd - cbDirectory) return false;
    directory.nStart = nDirectoryEnd - size_t(cbDirectory);
    directory.nEnd = nDirectoryEnd;
    directory.nShift = directory.nStart - nOffset;
    return true;
}

// The last end record whose comment fits in the data and whose directory lies before it.
bool FindDirectory(const BYTE* p, size_t cb, CZipDirectory& directory) {
    if (cb < kEndRecordBytes) return false;
    const size_t nLowest = cb - kEndRecordBytes - std::min(cb - kEndRecordBytes, kMaxComment);
    for (size_t n = cb - kEndRecordBytes + 1; n-- > nLowest;) {
        if (p[n] == 'P' && Le32(p + n) == kEndRecord && Le16(p + n + 20) <= cb - n - kEndRecordBytes &&
            DirectoryAt(p, n, directory))
            return true;
    }
    return false;
}

// The 64-bit values of a header's extra field stand in for the fields that hold the marker,
// in their order (the local header's offset only in the central directory); true when the
// field is there.
bool ReadZip64Sizes(const BYTE* pExtra, size_t cbExtra, uint64_t& cbSize, uint64_t& cbPacked,
                    uint64_t* pLocalOffset = nullptr) {
    for (size_t pos = 0; pos + 4 <= cbExtra;) {
        size_t cbField = Le16(pExtra + pos + 2);
        if (Le16(pExtra + pos) == 0x0001) {
            const BYTE* p = pExtra + pos + 4;
            size_t cbHere = std::min(cbField, cbExtra - pos - 4);
            size_t at = 0;
            if (cbSize == kZip64Marker && at + 8 <= cbHere) cbSize = Le64(p + at), at += 8;
            if (cbPacked == kZip64Marker && at + 8 <= cbHere) cbPacked = Le64(p + at), at += 8;
            if (pLocalOffset && *pLocalOffset == kZip64Marker && at + 8 <= cbHere) *pLocalOffset = Le64(p + at);
            return true;
        }
        pos += 4 + cbField;
    }
    return false;
}

// A ZIP read front to back as a stream, by its local headers, so that a nested one needs no
// seeking: the central directory is only checked against what came before it. Members that
// it lists beyond those are left to the pass over the directory.
class CZipWalk {
public:
    CZipWalk(CScanSession& session, CObjectReader& reader, const CKeptSource& kept, unsigned nDepth)
        : m_session(session), m_reader(reader), m_kept(kept), m_nDepth(nDepth) {}

    // Where the walk found its members' local headers, in ascending order.
    const std::vector<uint64_t>& Walked() const { return m_walked; }
    // The central directory lists more members than the walk found; where it starts.
    bool ListsMore() const { return m_bListsMore; }
    uint64_t DirectoryStart() const { return m_nDirectory; }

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

    uint64_t Position() const { return m_kept.BytesRead() - m_reader.Size(); }

    // False when the walk cannot go on.
    bool Member() {
        m_walked.push_back(Position());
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
        m_nDirectory = Position();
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
                if (nCentral < m_nMembers || (nTotal != 0xFFFF && nTotal != nCentral % 0x10000)) Damaged();
                m_bListsMore = nCentral > m_nMembers;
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
    const CKeptSource& m_kept;
    unsigned m_nDepth;
    unsigned m_nMembers = 0;
    std::vector<uint64_t> m_walked;
    bool m_bListsMore = false;
    uint64_t m_nDirectory = 0;
};

// One member as the directory lists it, unpacked from the archive's bytes in memory. What
// does not hold together is left alone: the walk by local headers judges damage.
void ScanListedMember(CScanSession& session, const BYTE* p, size_t cb, const BYTE* pEntry, uint64_t nLocal,
                      uint64_t cbPacked, unsigned nDepth) {
    if (nLocal > cb || cb - nLocal < kLocalHeaderBytes || Le32(p + nLocal) != kLocalHeader) return;
    const uint64_t nData = nLocal + kLocalHeaderBytes + Le16(p + nLocal + 26) + Le16(p + nLocal + 28);
    if (nData > cb || cbPacked > cb - nData) return;
    if (nDepth >= session.Limits().nMaxDepth) return session.LimitReached();
    if (!session.Entry()) return;
    const WORD wFlags = Le16(pEntry + 8);
    const WORD wMethod = Le16(pEntry + 10);
    if (wFlags & kFlagEncrypted) return session.Problem(kKindPasswordProtected);
    if (wMethod != kMethodStored && wMethod != kMethodDeflated) return session.Problem(kKindNotScanned);
    CMemorySource packed(p + nData, size_t(cbPacked));
    CObjectReader container(session, packed);
    container.SetArchive();
    std::unique_ptr<CMemberSource> member;
    if (wMethod == kMethodDeflated)
        member = std::make_unique<CInflateSource>(session, container, CInflateSource::Format::Raw, cbPacked);
    else
        member = std::make_unique<CStoredSource>(session, container, cbPacked);
    ScanObject(session, *member, nDepth + 1);
}

// The members that the directory lists and the walk did not reach.
void ScanListedMembers(CScanSession& session, const BYTE* p, size_t cb, const CZipDirectory& directory,
                       const std::vector<uint64_t>& walked, unsigned nDepth) {
    for (size_t n = directory.nStart; n + kCentralHeaderBytes <= directory.nEnd && !session.Stopped();) {
        const BYTE* pEntry = p + n;
        if (Le32(pEntry) != kCentralHeader) return;
        const size_t cbName = Le16(pEntry + 28), cbExtra = Le16(pEntry + 30), cbComment = Le16(pEntry + 32);
        const size_t nNext = n + kCentralHeaderBytes + cbName + cbExtra + cbComment;
        if (nNext > directory.nEnd) return;
        uint64_t cbSize = Le32(pEntry + 24), cbPacked = Le32(pEntry + 20), nLocal = Le32(pEntry + 42);
        ReadZip64Sizes(pEntry + kCentralHeaderBytes + cbName, cbExtra, cbSize, cbPacked, &nLocal);
        nLocal += directory.nShift;
        if (!std::binary_search(walked.begin(), walked.end(), nLocal))
            ScanListedMember(session, p, cb, pEntry, nLocal, cbPacked, nDepth);
        n = nNext;
    }
}

// A gzip file is one member, however many gzip members it concatenates.
void ScanGzip(CScanSession& session, CObjectReader& reader, unsigned nDepth) {
    if (!session.Entry()) return;
    CInflateSource member(session, reader, CInflateSource::Format::Gzip, CInflateSource::kUnknownSize);
    ScanObject(session, member, nDepth);
    if (!reader.Halted() && (member.Damaged() || !member.Ended())) session.Problem(kKindCorrupted);
}

// True when the object turned out known clean.
bool ScanObject(CScanSession& session, CByteSource& source, unsigned nDepth) {
    CKeptSource kept(source);
    CObjectReader reader(session, kept);
    Format format = reader.Need(4) ? FormatOf(reader.Data(), reader.Size()) : Format::None;
    if (format != Format::None) reader.SetArchive();
    std::unique_ptr<CZipWalk> walk;
    if (format != Format::None && nDepth >= session.Limits().nMaxDepth) {
        session.LimitReached();
    } else if (format == Format::Zip) {
        walk = std::make_unique<CZipWalk>(session, reader, kept, nDepth + 1);
        walk->Run();
    } else if (format == Format::Gzip) {
        ScanGzip(session, reader, nDepth + 1);
    }
    // Known clean or not, the data may still prove an archive by its end record, which comes
    // last: a file is read on as long as it is kept for that.
    reader.Drain(nDepth > 0 || kept.Keeping());
    if (format == Format::Gzip || session.Stopped()) return reader.KnownClean();

    size_t cbWhole = 0;
    const BYTE* pWhole = kept.Whole(&cbWhole);
    CZipDirectory directory;
    const bool bDirectory = pWhole && FindDirectory(pWhole, cbWhole, directory);
    // Members that only the directory lists would go unscanned without it.
    if (walk && walk->ListsMore() && (!bDirectory || directory.nStart != walk->DirectoryStart()))
        session.Problem(kKindCorrupted);
    if (!bDirectory) return reader.KnownClean();
    reader.SetArchive();
    static const std::vector<uint64_t> kNoneWalked;
    ScanListedMembers(session, pWhole, cbWhole, directory, walk ? walk->Walked() : kNoneWalked, nDepth);
    return reader.KnownClean();
}

}  // namespace

bool MayHoldArchive(const BYTE* pData, size_t cbData) {
    CZipDirectory directory;
    return FormatOf(pData, cbData) != Format::None || FindDirectory(pData, cbData, directory);
}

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
