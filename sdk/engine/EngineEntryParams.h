// Parameter and argument lists of N 32-bit values, for defining functions with the engine
// entries' signatures from the list in EngineEntries.h.
#pragma once

#define ZNT_PARAMS_0
#define ZNT_PARAMS_1 DWORD a1
#define ZNT_PARAMS_2 ZNT_PARAMS_1, DWORD a2
#define ZNT_PARAMS_3 ZNT_PARAMS_2, DWORD a3
#define ZNT_PARAMS_4 ZNT_PARAMS_3, DWORD a4
#define ZNT_PARAMS_7 ZNT_PARAMS_4, DWORD a5, DWORD a6, DWORD a7
#define ZNT_PARAMS_8 ZNT_PARAMS_7, DWORD a8
#define ZNT_PARAMS_9 ZNT_PARAMS_8, DWORD a9
#define ZNT_PARAMS_10 ZNT_PARAMS_9, DWORD a10
#define ZNT_PARAMS_11 ZNT_PARAMS_10, DWORD a11
#define ZNT_ARGS_0
#define ZNT_ARGS_1 a1
#define ZNT_ARGS_2 ZNT_ARGS_1, a2
#define ZNT_ARGS_3 ZNT_ARGS_2, a3
#define ZNT_ARGS_4 ZNT_ARGS_3, a4
#define ZNT_ARGS_7 ZNT_ARGS_4, a5, a6, a7
#define ZNT_ARGS_8 ZNT_ARGS_7, a8
#define ZNT_ARGS_9 ZNT_ARGS_8, a9
#define ZNT_ARGS_10 ZNT_ARGS_9, a10
#define ZNT_ARGS_11 ZNT_ARGS_10, a11
