// A folder of one run's own in Brisvane's working folder, for what a converter writes and its pixel cache.
#pragma once

#include <string>

// A name of this run's own that nobody can foresee: this process's number and 128 random bits.
std::wstring RunName();

// The run's folder, made new in the working folder (MakeWorkFolder), never one that was there before;
// removed with all in it when the run ends. Folders that runs of ended programs left behind go too.
class RunFolder {
public:
    explicit RunFolder(const std::wstring& runName);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // Empty when it could not be made; Fault() then says why, as the user reads it.
    const std::wstring& Path() const { return path_; }
    const std::wstring& Fault() const { return fault_; }

private:
    std::wstring path_;
    std::wstring fault_;
};
