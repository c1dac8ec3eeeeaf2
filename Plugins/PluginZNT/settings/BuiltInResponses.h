// The built-in response table: the result kinds that get a blocked-content page, with the
// string-table ids of their names and reasons, and the default template of each.
#pragma once

#include <windows.h>

#include "Plugins/PluginZNT/settings/ResponseTemplate.h"

struct BuiltInResponse {
    UINT nameId;
    UINT reasonId;
    INT32 code;  // the result kind
};

constexpr int kBuiltInResponseCount = 10;
extern const BuiltInResponse g_builtInResponses[kBuiltInResponseCount];

// The index of the first row with that code; kBuiltInResponseCount when there is none.
int FindResponseRow(int code);

// The text of a string-table id of this module; empty when it is missing.
CString LoadResponseText(UINT id);

// The default template of a row: its code and name, the standard titles and bodies.
CResponseTemplate DefaultResponse(const BuiltInResponse& row);
