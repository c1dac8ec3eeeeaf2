// The heuristic levels that the Settings and Quick scan pages offer in their level lists:
// the entries' texts and levels, and each page's indexes of the three entries.
#pragma once

#include <windows.h>

// Where a level stands in the list: Medium and High at their own places, every other
// level at Low's.
int HeuristicLevelPosition(int nLevel);

// Appends "Low (Faster)", "Medium" and "High (Slow)" and keeps their indexes.
void FillHeuristicLevels(HWND hList, int* pLowItem, int* pMediumItem, int* pHighItem);

// The entry that shows a stored level.
int HeuristicLevelItem(int nLevel, int nLowItem, int nMediumItem, int nHighItem);

// The level of an entry; 0 for none (below 0) and for an index that no entry has.
int HeuristicLevelOfItem(int nItem, int nLowItem, int nMediumItem, int nHighItem);
