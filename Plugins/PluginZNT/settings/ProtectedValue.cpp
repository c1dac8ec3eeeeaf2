/*
 * Seals texts with the data protection API before they go into a registry value, and opens them
 * again on reading. Writing hands the API's own output buffer straight to the registry; reading
 * asks for the size first, fetches the bytes, then goes by the value's type to tell sealed bytes
 * from plain text. An empty text passes by the API on both sides and is kept as a zero-length
 * value.
 */
#include "Plugins/PluginZNT/settings/ProtectedValue.h"

#include <wincrypt.h>

#include <vector>

#include "common/RegKey.h"

namespace {

// The seal is tied to the machine instead of to one account, so a value written under one account
// opens under another on the same computer. UI_FORBIDDEN makes a call fail where it would
// otherwise show a prompt.
constexpr DWORD kProtectFlags = CRYPTPROTECT_LOCAL_MACHINE | CRYPTPROTECT_UI_FORBIDDEN;

// Owns the output of the data protection calls; wiped before it is freed.
class CProtectedBlob {
public:
    CProtectedBlob() : m_blob{} {}
    ~CProtectedBlob() {
        if (!m_blob.pbData) return;
        ::SecureZeroMemory(m_blob.pbData, m_blob.cbData);
        ::LocalFree(m_blob.pbData);
    }
    CProtectedBlob(const CProtectedBlob&) = delete;
    CProtectedBlob& operator=(const CProtectedBlob&) = delete;
    DATA_BLOB* Out() { return &m_blob; }

private:
    DATA_BLOB m_blob;
};

void Wipe(std::vector<BYTE>& bytes) {
    if (!bytes.empty()) ::SecureZeroMemory(bytes.data(), bytes.size());
}

}  // namespace

bool WriteProtectedString(HKEY hRoot, const char* pszSubKey, const char* pszValueName, const std::string& text) {
    CRegKey key(hRoot, pszSubKey, FALSE);
    if (!key.Get()) return false;
    CProtectedBlob sealed;
    DATA_BLOB plain{DWORD(text.size()), reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))};
    if (!text.empty() && !::CryptProtectData(&plain, nullptr, nullptr, nullptr, nullptr, kProtectFlags, sealed.Out())) {
        ::RegDeleteValueA(key.Get(), pszValueName);
        return false;
    }
    const DATA_BLOB* stored = sealed.Out();
    return ::RegSetValueExA(key.Get(), pszValueName, 0, REG_BINARY, stored->pbData, stored->cbData) == ERROR_SUCCESS;
}

std::string ReadProtectedString(HKEY hRoot, const char* pszSubKey, const char* pszValueName,
                                const std::string& def) {
    CRegKey key(hRoot, pszSubKey, TRUE);
    if (!key.Get()) return def;
    DWORD type = 0;
    DWORD cb = 0;
    if (::RegQueryValueExA(key.Get(), pszValueName, nullptr, &type, nullptr, &cb) != ERROR_SUCCESS) return def;
    if (type != REG_BINARY && type != REG_SZ) return def;
    std::vector<BYTE> bytes(size_t(cb) + 1, 0);  // the extra zero ends a text stored without one
    // A value that has grown since its size was asked no longer fits and fails here, which gives
    // the default.
    if (::RegQueryValueExA(key.Get(), pszValueName, nullptr, &type, bytes.data(), &cb) != ERROR_SUCCESS) return def;
    if (type == REG_SZ) {
        std::string text(reinterpret_cast<const char*>(bytes.data()));
        Wipe(bytes);
        return text;
    }
    // Counterpart of the empty text on the writing side: zero bytes are no sealed data, so
    // unprotecting them would fail and give the default in place of the empty text.
    if (cb == 0) return std::string();
    CProtectedBlob plain;
    DATA_BLOB sealed{cb, bytes.data()};
    if (!::CryptUnprotectData(&sealed, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, plain.Out()))
        return def;
    return std::string(reinterpret_cast<const char*>(plain.Out()->pbData), plain.Out()->cbData);
}
