// Response templates: the blocked-content page of one result kind, the map of them, and
// the substitution record that fills their placeholders.
#pragma once

#include <windows.h>

#include <map>

#include "framework/String.h"

// The fields that replace the placeholders, in this order.
struct CResponseSubst {
    CString m_strPluginName;
    CString m_strDataSource;
    CString m_strUserName;
    CString m_strReason;
    CString m_strPercentage;
    CString m_strCategory;
};

class CResponseTemplate {
public:
    explicit CResponseTemplate(UINT id = 0) : m_id(id) {}
    CResponseTemplate(UINT id, const char* pszName) : m_name(pszName), m_id(id) {}

    // kind 0 stores the plain-text variant as given (null gives ""); kind 1 the HTML
    // variant after the tag rule (null leaves it unchanged); any other kind nothing.
    void SetTitle(int kind, const char* pszText);
    void SetBody(int kind, const char* pszText);

    // Without a record: the stored text (HTML for kind 1, else plain). With one: the
    // text wrapped for its kind and with the placeholders filled.
    CString FormatTitle(const CResponseSubst* s, int kind) const;
    CString FormatBody(const CResponseSubst* s, int kind) const;

    CString m_title[2];  // 0 plain text, 1 HTML
    CString m_body[2];
    CString m_name;
    UINT m_id;
};

class CResponseTemplateMap {
public:
    // The template of that id; an empty one without a name is inserted when there is none.
    CResponseTemplate* GetTemplate(UINT id);
    // Stores a copy of t under id, whatever t's own id says.
    CResponseTemplate* SetTemplate(UINT id, const CResponseTemplate& t);
    // kind 0 the plain-text page, 1 the HTML page; another kind leaves out unchanged. Always
    // true; a page that cannot be built throws and leaves out unchanged.
    bool FormatResponse(UINT id, int kind, const CResponseSubst* s, CString* out);

    std::map<UINT, CResponseTemplate> m_map;  // ascending id order
};

// Removes the document tags (HTML, HEAD, TITLE, BODY and their ends) from an HTML text.
CString ApplyTagRule(const char* pszText);
