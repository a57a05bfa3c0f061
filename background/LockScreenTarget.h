// The Windows 10 and 11 lock screen of every user, which the sign-in screen shows too: one picture of the
// screen's size at a high quality, named anew each time, set by the PersonalizationCSP values.
#pragma once

#include "background/Target.h"

class LockScreenTarget : public Target {
public:
    explicit LockScreenTarget(bool sharpSignIn) : sharpSignIn_(sharpSignIn) {}
    UserMessage MakeFolder() const override;
    const std::vector<ConverterOutput>& Plan(const std::wstring& runFolder) override;
    JpegSize Format() const override { return JpegSize::HighQuality; }
    UserMessage PutInPlace(const std::wstring& runName) override;
    UserMessage Restore() override;

private:
    bool sharpSignIn_;
    std::vector<ConverterOutput> outputs_;
};
