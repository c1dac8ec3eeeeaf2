// The updater library's entries, each bound by name and all of them required: an X-macro
// list, one entry a line. Every entry uses the C calling convention and returns a 32-bit code.
#pragma once

#define ZNT_UPDATER_ENTRIES(ENTRY) \
    ENTRY(InitializeA)             \
    ENTRY(InitializeExA)           \
    ENTRY(GetUpdateDateA)          \
    ENTRY(GetBlackListFilesA)      \
    ENTRY(GetErrorDescriptionA)    \
    ENTRY(Uninitialize)            \
    ENTRY(DoDownload)              \
    ENTRY(CheckLocalFiles)         \
    ENTRY(SetLogCallback)          \
    ENTRY(SetJournalCallback)      \
    ENTRY(GetCurrentVersion)
