// CCustomResponsesPage: edits a working copy of the response templates (title and body,
// plain text and HTML), inserts placeholders and imports texts from files; Apply hands
// the copy back to the application object.
#pragma once

#include "Plugins/PluginZNT/console/PluginPage.h"
#include "Plugins/PluginZNT/settings/ResponseTemplate.h"
#include "framework/Controls.h"

class CCustomResponsesPage : public CPluginPage {
public:
    CCustomResponsesPage();

    bool Apply() override;

    CComboBox m_comboKind;
    int m_nFormat = 1;       // 0 "Text", 1 "HTML"
    int m_nKind = 0;         // entry of the template list
    CString m_strBody;
    CString m_strTitle;
    int m_nPlaceholder = 0;  // entry of the placeholder list
    CEdit* m_pPlaceholderTarget = nullptr;  // the title or body edit that last had the focus
    int m_nShownFormat = 1;  // the format the edits' texts were loaded in
    int m_nShownKind = 0;    // the entry whose texts the edits hold
    CResponseTemplateMap m_templates;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnFormatSelChange();
    void OnKindSelChange();
    void OnImportBody();
    void OnImportTitle();
    void OnAddPlaceholder();
    void OnEditSetFocus();

    DECLARE_MESSAGE_MAP()

private:
    // Template variant of a format entry: 0 plain text for entry 0, else 1 HTML.
    static int VariantOf(int nFormat) { return nFormat == 0 ? 0 : 1; }
    int Variant() const { return VariantOf(m_nFormat); }
    // The template of an entry of the list; null for no entry.
    CResponseTemplate* TemplateOfEntry(int nEntry);
    void StoreTexts(int nEntry, int nVariant);
    void LoadTexts(int nEntry);
    // The chosen file's text (the tag's text in an HTML file) after the size question;
    // false when the import ends, with the person told of an error opening the file.
    bool ReadImportFile(const CString& strPath, const CString& strExt, const char* pszTag, const char* pszEndTag,
                        CString* pText);

    CEdit m_editTitle;
    CEdit m_editBody;
};
