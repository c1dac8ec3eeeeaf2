// Allocation failures on demand for a test executable linked with -Wl,--wrap=malloc (and
// realloc): the C++ allocations of the plug-in's code and of the runtime go through them.
#pragma once

// From now on the nth allocation fails (1 the next one), or every one with 0.
void FailAllocations(long nth);
// Ends the failures; returns the number of allocations asked for since FailAllocations.
long StopFailingAllocations();
