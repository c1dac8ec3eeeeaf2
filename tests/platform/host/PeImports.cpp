/*
 * Reads a 32-bit PE file into memory and lists the modules named in its import and delay-import
 * tables, without loading it. CImage checks the headers and turns virtual addresses into file
 * offsets, and AddNames walks a table through it. Open must succeed before any address is looked
 * up, because the lookups use the header pointer it sets.
 */
#include "PeImports.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Owns the file's bytes; m_nt points into them, so a copy of an opened image would still point
// into the original's buffer.
class CImage {
public:
    explicit CImage(std::vector<char> bytes) : m_bytes(std::move(bytes)) {}

    // Gives null when T would run past the end: in 100 bytes, a 64-byte header fits at offset 0
    // but not at 40.
    template <class T>
    const T* At(size_t offset) const {
        return offset + sizeof(T) <= m_bytes.size() ? reinterpret_cast<const T*>(&m_bytes[offset]) : nullptr;
    }

    bool Open() {
        const IMAGE_DOS_HEADER* dos = At<IMAGE_DOS_HEADER>(0);
        if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
        m_nt = At<IMAGE_NT_HEADERS32>(size_t(dos->e_lfanew));
        // A 64-bit image has another optional header layout, so its directories would be misread
        // through this type.
        if (!m_nt || m_nt->Signature != IMAGE_NT_SIGNATURE ||
            m_nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
            return false;
        // The section table follows the optional header, whose size is taken from the file: 0x80 +
        // 0x18 + 0xE0 gives 0x178.
        m_sections = size_t(dos->e_lfanew) + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                     m_nt->FileHeader.SizeOfOptionalHeader;
        return true;
    }

    // The file offset of a relative virtual address, or 0 when no section holds it.
    size_t Offset(DWORD rva) const {
        for (WORD i = 0; i < m_nt->FileHeader.NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER* s = At<IMAGE_SECTION_HEADER>(m_sections + i * sizeof(IMAGE_SECTION_HEADER));
            if (!s) return 0;
            DWORD size = std::max(s->Misc.VirtualSize, s->SizeOfRawData);
            // With a section at 0x3000 whose data starts at 0x1A00, address 0x3010 becomes offset
            // 0x1A10.
            if (rva >= s->VirtualAddress && rva < s->VirtualAddress + size)
                return rva - s->VirtualAddress + s->PointerToRawData;
        }
        return 0;
    }

    std::string Text(DWORD rva) const {
        size_t offset = Offset(rva);
        if (!offset || offset >= m_bytes.size()) return "";
        // The length is bounded by the end of the file, so a name without a terminator is still
        // read within the buffer.
        return std::string(&m_bytes[offset], strnlen(&m_bytes[offset], m_bytes.size() - offset));
    }

    const IMAGE_DATA_DIRECTORY& Directory(int index) const { return m_nt->OptionalHeader.DataDirectory[index]; }

private:
    std::vector<char> m_bytes;
    const IMAGE_NT_HEADERS32* m_nt = nullptr;
    size_t m_sections = 0;
};

// Walks a table of descriptors that ends with one whose name is 0.
template <class Descriptor, class NameOf>
void AddNames(const CImage& image, int nDirectory, NameOf nameOf, std::vector<std::string>& names) {
    DWORD rva = image.Directory(nDirectory).VirtualAddress;
    if (!rva) return;
    // Only the table's start is translated; later entries follow it directly in the file.
    for (size_t offset = image.Offset(rva); offset; offset += sizeof(Descriptor)) {
        const Descriptor* d = image.At<Descriptor>(offset);
        // Also ends the walk at the end of the file if the closing entry is absent.
        if (!d || !nameOf(*d)) return;
        names.push_back(image.Text(nameOf(*d)));
    }
}

}  // namespace

std::optional<std::vector<std::string>> ImportedModules(const std::string& strPath) {
    std::ifstream file(strPath, std::ios::binary);
    if (!file) return std::nullopt;
    CImage image(std::vector<char>{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
    if (!image.Open()) return std::nullopt;
    std::vector<std::string> names;
    AddNames<IMAGE_IMPORT_DESCRIPTOR>(image, IMAGE_DIRECTORY_ENTRY_IMPORT,
                                      [](const IMAGE_IMPORT_DESCRIPTOR& d) { return d.Name; }, names);
    AddNames<IMAGE_DELAYLOAD_DESCRIPTOR>(image, IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT,
                                         [](const IMAGE_DELAYLOAD_DESCRIPTOR& d) { return d.DllNameRVA; }, names);
    // An empty list means a readable image without imports, unlike the nullopt above.
    return names;
}
