// Scanning an object together with what the ZIP and gzip archives in it hold, recursively.
#pragma once

#include <atomic>

#include "platform/engine/ObjectReader.h"

// The data a memory scan may look inside: a ZIP or gzip archive by its first bytes, or a
// ZIP by its end record, wherever the archive starts.
bool MayHoldArchive(const BYTE* pData, size_t cbData);

// Every object, the data and each member at every level, is matched as it stands; an
// archive's members are then scanned as objects of their own. The first signature found
// decides. Past a limit the result is "not scanned"; otherwise, with no detection, a damaged
// archive gives "corrupted" and an encrypted member "password protected" (the first such
// finding). Without bLookInside the source is only matched.
CScanOutcome ScanObjectWith(const CBases& bases, const CArchiveLimits& limits, CByteSource& source, bool bLookInside,
                            const std::atomic<bool>& bCancel);
