#include "Plugins/PluginZNT/console/CustomResponsesPage.h"

#include <cstdint>
#include <exception>
#include <vector>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/console/ImportText.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "framework/DataExchange.h"
#include "framework/File.h"
#include "framework/FileDialog.h"
#include "framework/Menu.h"
#include "framework/MessageBox.h"

namespace {
// By the entry of the placeholder list.
const char* const kPlaceholders[] = {"##PLUGINNAME##", "##DATASOURCE##", "##USERNAME##", "##REASON##", "##VIRUS##"};

const char kBodyFilter[] =
    "All Files (*.*)|*.*|HTML Files (*.html)|*.HTML|HTM Files (*.html)|*.HTM|Text Files (*.txt)|*.txt|";
const char kTitleFilter[] = "All Files (*.*)|*.*|HTML Files (*.html)|*.HTML";
const DWORD kImportFlags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;

const ULONGLONG kLargeFile = 1048576;

void ShowImportError(HWND hOwner, const CFileException& error, const CString& strPath) {
    CString text;
    CString description = error.GetErrorMessage();
    if (!description.IsEmpty())
        text.Format("Error: '%s'", description.GetString());
    else
        text.Format("There was an error (%d) importing '%s'.", error.m_cause, strPath.GetString());
    AfxMessageBox(hOwner, text, MB_OK | MB_ICONINFORMATION, "Import Error");
}

bool IsHtmlExtension(const CString& strExt) { return strExt.CompareNoCase("HTML") == 0 || strExt.CompareNoCase("HTM") == 0; }
}  // namespace

BEGIN_MESSAGE_MAP(CCustomResponsesPage, CPluginPage)
    ON_CONTROL(CBN_SELENDOK, IDC_RESPONSE_FORMAT, OnFormatSelChange)
    ON_CONTROL(CBN_SELENDOK, IDC_RESPONSE_KIND, OnKindSelChange)
    ON_BN_CLICKED(IDC_RESPONSE_IMPORT_BODY, OnImportBody)
    ON_BN_CLICKED(IDC_RESPONSE_IMPORT_TITLE, OnImportTitle)
    ON_BN_CLICKED(IDC_RESPONSE_ADD, OnAddPlaceholder)
    ON_EN_SETFOCUS(IDC_RESPONSE_BODY, OnEditSetFocus)
    ON_EN_SETFOCUS(IDC_RESPONSE_TITLE, OnEditSetFocus)
END_MESSAGE_MAP()

CCustomResponsesPage::CCustomResponsesPage() : CPluginPage(IDD_CUSTOM_RESPONSES), m_templates(theApp.m_config.m_responses) {
    m_nImage = 8;
}

void CCustomResponsesPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_RESPONSE_KIND, m_comboKind);
    DDX_CBIndex(pDX, IDC_RESPONSE_FORMAT, m_nFormat);
    DDX_CBIndex(pDX, IDC_RESPONSE_KIND, m_nKind);
    DDX_Text(pDX, IDC_RESPONSE_BODY, m_strBody);
    DDX_Text(pDX, IDC_RESPONSE_TITLE, m_strTitle);
    DDX_CBIndex(pDX, IDC_RESPONSE_PLACEHOLDER, m_nPlaceholder);
}

BOOL CCustomResponsesPage::OnInitDialog() {
    CPluginPage::OnInitDialog();
    m_editTitle.Attach(GetDlgItem(IDC_RESPONSE_TITLE));
    m_editBody.Attach(GetDlgItem(IDC_RESPONSE_BODY));
    for (const auto& entry : m_templates.m_map) {
        int index = m_comboKind.AddString(entry.second.m_name);
        if (index >= 0) m_comboKind.SetItemData(index, entry.second.m_id);
    }
    if (m_nKind != -1) LoadTexts(m_nKind);
    m_editTitle.SetFocus();
    for (int id : {IDC_RESPONSE_FORMAT, IDC_RESPONSE_KIND, IDC_RESPONSE_IMPORT_BODY, IDC_RESPONSE_IMPORT_TITLE,
                   IDC_RESPONSE_ADD, IDC_RESPONSE_BODY, IDC_RESPONSE_TITLE, IDC_RESPONSE_PLACEHOLDER})
        ::EnableWindow(GetDlgItem(id), TRUE);
    return FALSE;
}

CResponseTemplate* CCustomResponsesPage::TemplateOfEntry(int nEntry) {
    if (nEntry < 0 || nEntry >= m_comboKind.GetCount()) return nullptr;
    return m_templates.GetTemplate(static_cast<UINT>(m_comboKind.GetItemData(nEntry)));
}

void CCustomResponsesPage::StoreTexts(int nEntry, int nVariant) {
    if (CResponseTemplate* pTemplate = TemplateOfEntry(nEntry)) {
        pTemplate->SetTitle(nVariant, m_strTitle);
        pTemplate->SetBody(nVariant, m_strBody);
    }
}

void CCustomResponsesPage::LoadTexts(int nEntry) {
    if (CResponseTemplate* pTemplate = TemplateOfEntry(nEntry)) {
        m_strTitle = pTemplate->FormatTitle(nullptr, Variant());
        m_strBody = pTemplate->FormatBody(nullptr, Variant());
    }
}

void CCustomResponsesPage::OnFormatSelChange() {
    bool read = UpdateData(TRUE) != FALSE;
    if (m_nFormat != m_nShownFormat) StoreTexts(m_nKind, VariantOf(m_nShownFormat));
    m_nShownFormat = m_nFormat;
    if (!read) UpdateData(TRUE);
    BOOL html = m_nFormat != 0;
    for (int id : {IDC_RESPONSE_TITLE_LABEL, IDC_RESPONSE_TITLE, IDC_RESPONSE_IMPORT_TITLE})
        ::EnableWindow(GetDlgItem(id), html);
    OnKindSelChange();
}

void CCustomResponsesPage::OnKindSelChange() {
    bool read = UpdateData(TRUE) != FALSE;
    if (m_nKind != m_nShownKind) StoreTexts(m_nShownKind, Variant());
    m_nShownKind = m_nKind;
    if (!read) UpdateData(TRUE);
    LoadTexts(m_nKind);
    UpdateData(FALSE);
}

void CCustomResponsesPage::OnEditSetFocus() {
    // The edit that sends EN_SETFOCUS has the focus by then.
    HWND hFocus = ::GetFocus();
    if (hFocus == m_editTitle.m_hWnd) m_pPlaceholderTarget = &m_editTitle;
    if (hFocus == m_editBody.m_hWnd) m_pPlaceholderTarget = &m_editBody;
    ::EnableWindow(GetDlgItem(IDC_RESPONSE_PLACEHOLDER), TRUE);
    ::EnableWindow(GetDlgItem(IDC_RESPONSE_ADD), TRUE);
}

void CCustomResponsesPage::OnAddPlaceholder() {
    if (!m_pPlaceholderTarget || !UpdateData(TRUE)) return;
    if (m_nPlaceholder >= 0 && m_nPlaceholder < static_cast<int>(sizeof kPlaceholders / sizeof kPlaceholders[0]))
        m_pPlaceholderTarget->ReplaceSel(kPlaceholders[m_nPlaceholder], FALSE);
    m_pPlaceholderTarget->SetFocus();
}

bool CCustomResponsesPage::ReadImportFile(const CString& strPath, const CString& strExt, const char* pszTag,
                                          const char* pszEndTag, CString* pText) {
    CFile file;
    CFileException error;
    if (!file.Open(strPath, CFile::modeRead | CFile::shareExclusive, &error)) {
        ShowImportError(m_hWnd, error, strPath);
        return false;
    }
    ULONGLONG length = 0;
    try {
        length = file.GetLength();
    } catch (const CFileException& e) {
        ShowImportError(m_hWnd, e, strPath);
        return false;
    }
    if (length >= kLargeFile) {
        ULONGLONG megabytes = length / kLargeFile;
        CString question;
        question.Format("The file is reasonably large - %dMB - importing this could take a while. Are you sure you "
                        "want to do this?",
                        megabytes > INT32_MAX ? INT32_MAX : static_cast<int>(megabytes));
        if (AfxMessageBox(m_hWnd, question, MB_YESNO | MB_ICONQUESTION, "Confirm Import") != IDYES) return false;
    }
    // A file this process could not hold ends the import as a failed read does.
    if (length >= SIZE_MAX) return false;
    try {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        if (IsHtmlExtension(strExt)) {
            if (!ExtractTaggedText(pszTag, pszEndTag, buffer.data(), buffer.size(), file)) return false;
        } else {
            ReadFileInto(file, buffer.data(), buffer.size() - 1);
        }
        *pText = CString(buffer.data());  // up to the first zero byte
        return true;
    } catch (const std::exception&) {  // a failed read, or memory too short
        return false;
    }
}

void CCustomResponsesPage::OnImportBody() {
    RECT rc;
    ::GetWindowRect(GetDlgItem(IDC_RESPONSE_IMPORT_BODY), &rc);
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    menu.AppendMenu(MF_STRING, ID_IMPORT_THIS_CATEGORY, "To this category");
    menu.AppendMenu(MF_STRING, ID_IMPORT_ALL_CATEGORIES, "To all categories");
    int command = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY, rc.left, rc.bottom, m_hWnd);
    if (command != ID_IMPORT_THIS_CATEGORY && command != ID_IMPORT_ALL_CATEGORIES) return;

    CFileDialog dialog(TRUE, nullptr, nullptr, kImportFlags, kBodyFilter, m_hWnd);
    if (dialog.DoModal() != IDOK) return;
    CString text;
    if (!ReadImportFile(dialog.GetPathName(), dialog.GetFileExt(), "BODY", "</BODY>", &text)) return;
    try {
        // What was typed into the title and the placeholder chosen stay as they are.
        UpdateData(TRUE);
        int variant = Variant();
        if (command == ID_IMPORT_ALL_CATEGORIES)
            for (auto& entry : m_templates.m_map) entry.second.SetBody(variant, text);
        if (CResponseTemplate* pTemplate = TemplateOfEntry(m_nKind)) {
            pTemplate->SetBody(variant, text);
            m_strBody = pTemplate->FormatBody(nullptr, variant);
        }
        UpdateData(FALSE);
    } catch (const std::exception&) {  // memory too short while storing: the edits stay as they are
    }
}

void CCustomResponsesPage::OnImportTitle() {
    CFileDialog dialog(TRUE, "*.HTML", nullptr, kImportFlags, kTitleFilter, m_hWnd);
    if (dialog.DoModal() != IDOK) return;
    CString text;
    if (!ReadImportFile(dialog.GetPathName(), dialog.GetFileExt(), "TITLE", "</TITLE>", &text)) return;
    try {
        // What was typed into the body and the placeholder chosen stay as they are.
        UpdateData(TRUE);
        if (CResponseTemplate* pTemplate = TemplateOfEntry(m_nKind)) {
            pTemplate->SetTitle(Variant(), text);
            m_strTitle = pTemplate->FormatTitle(nullptr, Variant());
        }
        UpdateData(FALSE);
    } catch (const std::exception&) {
    }
}

bool CCustomResponsesPage::Apply() {
    if (!UpdateData(TRUE)) return false;
    if (m_nKind != -1) StoreTexts(m_nKind, Variant());
    theApp.m_config.m_responses = m_templates;
    return true;
}
