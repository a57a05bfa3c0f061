// Replacing a set of files all or nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Puts new files (copies of the first of each pair) in place of old ones (the second) and removes
// others, all or none; false when nothing changed. runName names the files staged beside each target:
// it must be unique among the runs that may touch the same files.
bool PutInPlace(const std::vector<std::pair<std::wstring, std::wstring>>& sourcesAndTargets,
                const std::vector<std::wstring>& removed, const std::wstring& runName);
