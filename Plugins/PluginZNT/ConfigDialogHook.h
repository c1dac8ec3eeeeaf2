// The hook through which the scanning interface runs the configuration dialog: the console
// links the core, never the reverse, so the module that carries both sets it (ConsoleHookup.cpp).
#pragma once

// Runs the dialog modally on the calling thread; true when it closed with OK. May throw.
using ConfigDialogRunner = bool (*)();

// Set while the module's statics are built, before any host call; constant-initialised, so
// the order of the statics does not matter. Null in a program without the console.
inline ConfigDialogRunner g_pfnRunConfigDialog = nullptr;
