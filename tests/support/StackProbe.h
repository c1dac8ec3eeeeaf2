// A call of a stdcall entry through its address, with a check of the stack it leaves.
#pragma once

#include <windows.h>

// Calls the entry with nArgs zero arguments and returns how many of their bytes it left on
// the stack: 0 when it removed exactly its own arguments, as a stdcall entry does.
int BytesLeftByCall(FARPROC pfn, int nArgs, HRESULT* phr);
