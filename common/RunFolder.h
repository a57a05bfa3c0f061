// A folder of one run's own in the temporary folder, for what a converter writes and its pixel cache.
#pragma once

#include <string>

// A name of this run's own, unique among the runs on the machine while it lasts.
std::wstring RunName();

// The run's folder, made anew; removed with all in it when the run ends. Folders that runs of ended
// programs left behind go too.
class RunFolder {
public:
    explicit RunFolder(const std::wstring& runName);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};
