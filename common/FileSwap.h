// Replacing a set of files all or nothing.
#pragma once

#include "common/Journal.h"

#include <string>
#include <utility>
#include <vector>

// Puts new files (copies of the first of each pair) in place of old ones (the second) and removes
// others, each change through the journal: until it is committed the old files wait beside their places,
// and a journal that ends uncommitted puts them all back. False when a file could not be replaced.
// runName names the files staged beside each target: it must be unique among the runs that may touch
// the same files.
bool SwapFiles(Journal& journal, const std::vector<std::pair<std::wstring, std::wstring>>& sourcesAndTargets,
                const std::vector<std::wstring>& removed, const std::wstring& runName);
