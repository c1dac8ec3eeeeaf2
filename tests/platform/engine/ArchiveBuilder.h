// ZIP and gzip archives built in the tests, with zlib, and the field offsets to damage them by.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CZipMember {
    std::string strName;
    std::string strData;
    bool bDeflate = true;
    uint16_t wFlags = 0;   // 0x0001 encrypted, 0x0008 sizes in a descriptor after the data
    uint16_t wMethod = 0;  // another method than stored or deflated, when not 0
    bool bZip64 = false;   // the local header's sizes in a ZIP64 extra field
};

// Offsets in a local header, the first one at offset 0 of the archive.
constexpr size_t kLocalCrc = 14;
constexpr size_t kLocalPackedSize = 18;
constexpr size_t kLocalSize = 22;
constexpr size_t kLocalHeaderBytes = 30;

std::string Zip(const std::vector<CZipMember>& members);
std::string Zip1(const std::string& strName, const std::string& strData, bool bDeflate = true);
std::string Gzip(const std::string& data);
// Raw deflate, as in a ZIP member.
std::string Deflate(const std::string& data);
// A raw deflate stream of cbZeros zero bytes, built from one flushed block repeated, so that
// gigabytes cost a few megabytes of memory and no time to make; its CRC-32 in *pCrc.
std::string DeflatedZeros(uint64_t cbZeros, uint32_t* pCrc);
// Each level holds 16 copies of the level below; the deepest holds 16 members of 1 GB of
// zeros each: three levels unpack to 4 TB, five to 1 PB.
std::string ZipBomb(int nLevels);
// 1 GB of zeros.
std::string GzipBomb();
void PutLe32(std::string& bytes, size_t offset, uint32_t value);
uint32_t Crc32(const std::string& data);

// The standard anti-virus test file, decoded from the default bases' hex pattern.
std::string StandardTestFile(const std::string& strBasesFile);
