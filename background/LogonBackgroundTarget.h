// The Windows 7 logon screen's custom background: backgroundDefault.jpg and, when asked, a picture for
// each screen shape, JPEGs under the logon screen's limit, shown while OEMBackground is 1.
#pragma once

#include "background/LogonLocations.h"
#include "background/Target.h"

class LogonBackgroundTarget : public Target {
public:
    explicit LogonBackgroundTarget(bool allShapes) : allShapes_(allShapes) {}
    UserMessage MakeFolder() const override;
    const std::vector<ConverterOutput>& Plan(const std::wstring& runFolder) override;
    JpegSize Format() const override { return JpegSize::UnderTheLogonLimit; }
    UserMessage PutInPlace(const std::wstring& runName) override;
    UserMessage Restore() override;

private:
    bool allShapes_;
    std::vector<ConverterOutput> outputs_;
    std::vector<std::wstring> noLongerWanted_; // the program's shape pictures an install without them removes
    WrittenPictureList written_; // as recorded before the install
};
