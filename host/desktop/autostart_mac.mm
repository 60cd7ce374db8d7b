// Starting at login on macOS: the app bundle registers itself as a login item with the system's
// service for it. The system follows the bundle when it moves, so there is nothing to rewrite.
#include "host/desktop/autostart.h"


#import <Foundation/Foundation.h>
#import <ServiceManagement/ServiceManagement.h>

namespace {

class LoginItemAutostart final : public Autostart
{
public:
    bool isEnabled() const override
    {
        if (@available(macOS 13.0, *)) {
            @autoreleasepool {
                return SMAppService.mainAppService.status == SMAppServiceStatusEnabled;
            }
        }
        return false;
    }

    Result<void> setEnabled(bool enabled) override
    {
        if (@available(macOS 13.0, *)) {
            @autoreleasepool {
                SMAppService *service = SMAppService.mainAppService;
                // Unregistering what was never registered is an error to the service, not to us.
                if (!enabled && service.status == SMAppServiceStatusNotRegistered)
                    return Result<void>::success();
                NSError *error = nil;
                const BOOL done =
                    enabled ? [service registerAndReturnError:&error] : [service unregisterAndReturnError:&error];
                if (!done)
                    return Result<void>::failure(QString::fromNSString(error.localizedDescription));
                // Registered, but the user has switched login items of this program off before:
                // only System Settings can switch it on again.
                if (enabled && service.status == SMAppServiceStatusRequiresApproval) {
                    [SMAppService openSystemSettingsLoginItems];
                    return Result<void>::failure(
                        QStringLiteral("allow it in System Settings > General > Login Items"));
                }
                return Result<void>::success();
            }
        }
        return Result<void>::failure(QStringLiteral("login items need macOS 13 or later"));
    }

    Result<bool> followExecutable() override { return Result<bool>::success(false); }
};

} // namespace

std::unique_ptr<Autostart> createLoginItemAutostart()
{
    if (@available(macOS 13.0, *))
        return std::make_unique<LoginItemAutostart>();
    return nullptr;
}
