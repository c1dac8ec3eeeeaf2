#include "tests/platform/engine/ArchiveBuilder.h"

#include <zlib.h>

#include <sstream>
#include <stdexcept>

#include "tests/platform/engine/TestFiles.h"

namespace {

void Le16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8 & 0xff);
}

void Le32(std::string& out, uint32_t v) {
    Le16(out, v & 0xffff);
    Le16(out, v >> 16);
}

std::string Compress(const std::string& data, int nWindowBits) {
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, nWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    int nResult = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (nResult != Z_STREAM_END) throw std::runtime_error("deflate");
    return out;
}

}  // namespace

uint32_t Crc32(const std::string& data) {
    return crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
}

std::string Deflate(const std::string& data) { return Compress(data, -MAX_WBITS); }

std::string Gzip(const std::string& data) { return Compress(data, 16 + MAX_WBITS); }

std::string Zip(const std::vector<CZipMember>& members) {
    std::string out;
    std::string central;
    const CZipMember* pLast = nullptr;
    std::string packed;
    uint32_t uCrc = 0;
    for (const CZipMember& m : members) {
        // Copies of one member, as in a bomb, are packed once.
        if (!pLast || pLast->strData != m.strData || pLast->bDeflate != m.bDeflate) {
            packed = m.bDeflate ? Deflate(m.strData) : m.strData;
            uCrc = Crc32(m.strData);
        }
        pLast = &m;
        uint16_t wMethod = m.wMethod != 0 ? m.wMethod : m.bDeflate ? 8 : 0;
        bool bDescriptor = m.wFlags & 0x0008;
        std::string zip64;
        if (m.bZip64) {
            Le16(zip64, 0x0001);
            Le16(zip64, 16);
            Le32(zip64, static_cast<uint32_t>(m.strData.size()));
            Le32(zip64, 0);
            Le32(zip64, static_cast<uint32_t>(packed.size()));
            Le32(zip64, 0);
        }
        auto header = [&](std::string& h, bool bLocal) {
            bool bNoSizes = bLocal && bDescriptor;
            uint32_t uMarker = bLocal && m.bZip64 ? 0xFFFFFFFF : 0;
            Le16(h, 20);  // version needed
            Le16(h, m.wFlags);
            Le16(h, wMethod);
            Le32(h, 0);  // time and date
            Le32(h, bNoSizes ? 0 : uCrc);
            Le32(h, bNoSizes ? 0 : uMarker ? uMarker : static_cast<uint32_t>(packed.size()));
            Le32(h, bNoSizes ? 0 : uMarker ? uMarker : static_cast<uint32_t>(m.strData.size()));
            Le16(h, static_cast<uint32_t>(m.strName.size()));
            Le16(h, bLocal ? static_cast<uint32_t>(zip64.size()) : 0);  // extra field
        };
        Le32(central, 0x02014b50);
        Le16(central, 20);  // version made by
        header(central, false);
        Le16(central, 0);  // comment
        Le16(central, 0);  // disk
        Le16(central, 0);  // internal attributes
        Le32(central, 0);  // external attributes
        Le32(central, static_cast<uint32_t>(out.size()));
        central += m.strName;
        Le32(out, 0x04034b50);
        header(out, true);
        out += m.strName;
        out += zip64;
        out += packed;
        if (bDescriptor) {
            Le32(out, 0x08074b50);
            Le32(out, uCrc);
            Le32(out, static_cast<uint32_t>(packed.size()));
            Le32(out, static_cast<uint32_t>(m.strData.size()));
        }
    }
    uint32_t uCentralAt = static_cast<uint32_t>(out.size());
    out += central;
    Le32(out, 0x06054b50);
    Le32(out, 0);  // disks
    Le16(out, static_cast<uint32_t>(members.size()));
    Le16(out, static_cast<uint32_t>(members.size()));
    Le32(out, static_cast<uint32_t>(central.size()));
    Le32(out, uCentralAt);
    Le16(out, 0);  // comment
    return out;
}

std::string Zip1(const std::string& strName, const std::string& strData, bool bDeflate) {
    CZipMember member;
    member.strName = strName;
    member.strData = strData;
    member.bDeflate = bDeflate;
    return Zip({member});
}

std::string DeflatedZeros(uint64_t cbZeros, uint32_t* pCrc) {
    const size_t kBlock = 1 << 20;
    if (cbZeros % kBlock != 0) throw std::invalid_argument("whole megabytes only");
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string zeros(kBlock, '\0');
    std::string block(kBlock, '\0');
    // After a full flush nothing refers back, so the same block stands for each megabyte.
    stream.next_in = reinterpret_cast<Bytef*>(&zeros[0]);
    stream.avail_in = static_cast<uInt>(kBlock);
    stream.next_out = reinterpret_cast<Bytef*>(&block[0]);
    stream.avail_out = static_cast<uInt>(block.size());
    deflate(&stream, Z_FULL_FLUSH);
    block.resize(block.size() - stream.avail_out);
    std::string tail(64, '\0');
    stream.next_out = reinterpret_cast<Bytef*>(&tail[0]);
    stream.avail_out = static_cast<uInt>(tail.size());
    deflate(&stream, Z_FINISH);
    tail.resize(tail.size() - stream.avail_out);
    deflateEnd(&stream);
    std::string out;
    uint32_t uBlockCrc = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(kBlock));
    uint32_t uCrc = 0;
    for (uint64_t i = 0; i < cbZeros / kBlock; ++i) {
        out += block;
        uCrc = crc32_combine(uCrc, uBlockCrc, static_cast<z_off_t>(kBlock));
    }
    *pCrc = uCrc;
    return out + tail;
}

void PutLe32(std::string& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i) & 0xff);
}

std::string StandardTestFile(const std::string& strBasesFile) {
    std::istringstream text(ReadTextFile(strBasesFile));
    std::string line;
    while (std::getline(text, line)) {
        std::istringstream fields(line);
        std::string kind, name, hex;
        if (!(fields >> kind >> name >> hex) || kind != "1") continue;
        std::string bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return bytes;
    }
    return std::string();
}

std::string ZipBomb(int nLevels) {
    uint32_t uCrc = 0;
    const uint32_t cbMember = 1u << 30;
    std::string zeros = DeflatedZeros(cbMember, &uCrc);
    // The deepest members by hand, since their data is deflated already.
    std::string member = Zip1("0.bin", "", false).substr(0, kLocalHeaderBytes + 5);
    member[8] = 8;
    PutLe32(member, kLocalCrc, uCrc);
    PutLe32(member, kLocalPackedSize, static_cast<uint32_t>(zeros.size()));
    PutLe32(member, kLocalSize, cbMember);
    std::string level;
    for (int i = 0; i < 16; ++i) level += member + zeros;
    level += Zip({});  // an end record only: the scan never gets that far
    for (int n = 1; n < nLevels; ++n) level = Zip(std::vector<CZipMember>(16, CZipMember{"level.zip", level}));
    return level;
}

std::string GzipBomb() {
    uint32_t uCrc = 0;
    const uint32_t cbSize = 1u << 30;
    std::string out("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10);
    out += DeflatedZeros(cbSize, &uCrc);
    out += std::string(8, '\0');
    PutLe32(out, out.size() - 8, uCrc);
    PutLe32(out, out.size() - 4, cbSize);
    return out;
}
