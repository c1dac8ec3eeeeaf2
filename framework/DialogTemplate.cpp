#include "framework/DialogTemplate.h"

// A bounded reader over the template's 16-bit words.
struct CDialogTemplate::Cursor {
    const WORD* pBegin;
    size_t count;
    size_t pos = 0;
    bool ok = true;

    WORD Word() {
        if (pos >= count) {
            ok = false;
            return 0;
        }
        return pBegin[pos++];
    }
    void Skip(size_t words) {
        if (count - pos < words) ok = false;
        pos = ok ? pos + words : count;
    }
    // An ordinal (0xFFFF and one word) or a zero-terminated UTF-16 text.
    void SkipNameOrOrdinal() {
        if (Word() == 0xFFFF) {
            Word();
            return;
        }
        if (pBegin[pos - 1] != 0) SkipText();
    }
    void SkipText() {
        while (ok && Word() != 0) {
        }
    }
    CString Text() {
        size_t start = pos;
        SkipText();
        if (!ok) return CString();
        int length = static_cast<int>(pos - start - 1);
        CString text;
        if (length > 0) {
            int bytes = ::WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(pBegin + start), length,
                                              nullptr, 0, nullptr, nullptr);
            ::WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(pBegin + start), length,
                                  text.GetBuffer(bytes), bytes, nullptr, nullptr);
            text.ReleaseBuffer(bytes);
        }
        return text;
    }
};

CDialogTemplate CDialogTemplate::Load(HINSTANCE hInstance, const char* pszName) {
    HRSRC hResource = ::FindResourceA(hInstance, pszName, MAKEINTRESOURCEA(5));  // RT_DIALOG
    if (!hResource) return CDialogTemplate();
    HGLOBAL hData = ::LoadResource(hInstance, hResource);
    const void* pData = hData ? ::LockResource(hData) : nullptr;
    return pData ? CDialogTemplate(pData, ::SizeofResource(hInstance, hResource)) : CDialogTemplate();
}

CDialogTemplate::CDialogTemplate(const void* pTemplate, DWORD cbTemplate)
    : m_pWords(static_cast<const WORD*>(pTemplate)), m_cbTemplate(cbTemplate) {
    if (m_cbTemplate < 18) m_pWords = nullptr;  // shorter than the classic header
}

bool CDialogTemplate::IsExtended() const {
    return m_pWords && m_cbTemplate >= 26 && m_pWords[0] == 1 && m_pWords[1] == 0xFFFF;
}

DWORD CDialogTemplate::GetStyle() const {
    if (!m_pWords) return 0;
    const WORD* p = m_pWords + (IsExtended() ? 6 : 0);
    return p[0] | (static_cast<DWORD>(p[1]) << 16);
}

bool CDialogTemplate::ReadHeader(Cursor& c, WORD* pItemCount, CString* pTitle) const {
    bool extended = IsExtended();
    c.Skip(extended ? 8 : 4);
    *pItemCount = c.Word();
    c.Skip(4);  // x, y, cx, cy: the menu field follows
    c.SkipNameOrOrdinal();  // menu
    c.SkipNameOrOrdinal();  // class
    *pTitle = c.Text();
    if (GetStyle() & DS_SETFONT) {
        c.Skip(extended ? 3 : 1);  // point size; weight, italic and character set
        c.SkipText();
    }
    return c.ok;
}

CString CDialogTemplate::GetTitle() const {
    if (!m_pWords) return CString();
    Cursor c{m_pWords, m_cbTemplate / 2};
    WORD count = 0;
    CString title;
    return ReadHeader(c, &count, &title) ? title : CString();
}
