#include "background/Target.h"

#include "background/LockScreenTarget.h"
#include "background/LogonBackgroundTarget.h"

std::unique_ptr<Target> TargetFor(LogonTarget where, const PictureChoice& choice) {
    switch (where) {
    case LogonTarget::LogonBackground:
        return std::make_unique<LogonBackgroundTarget>(choice.allShapes);
    case LogonTarget::LockScreen:
        return std::make_unique<LockScreenTarget>(choice.sharpSignIn);
    case LogonTarget::NotServed:
        break;
    }
    return nullptr;
}
