#include "Velt.Platform.Host.h"

#include <mutex>

namespace Velt::Platform {

namespace {
std::mutex hostLock;
std::shared_ptr<IHost>& HostSlot() {
    static std::shared_ptr<IHost> host;
    return host;
}
} // namespace

void SetHost(std::shared_ptr<IHost> host) {
    std::shared_ptr<IHost> previous;
    {
        std::lock_guard guard(hostLock);
        previous = std::exchange(HostSlot(), std::move(host));
    }
    // The previous host goes outside the lock: its destruction may tear down elements that ask
    // for the host again.
}

IHost& CurrentHost() {
    std::lock_guard guard(hostLock);
    if (!HostSlot())
        throw Windows::Foundation::NullReferenceException("No host is installed.");
    return *HostSlot();
}

std::shared_ptr<IHost> CurrentHostOrNull() noexcept {
    std::lock_guard guard(hostLock);
    return HostSlot();
}

} // namespace Velt::Platform
