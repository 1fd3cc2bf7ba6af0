#include "Velt.Platform.Host.h"
#include "Windows.System.h"

namespace Windows::System {

namespace {
// A coroutine, so that every failure, a missing address or a missing host included, is carried
// by the operation rather than thrown at the caller. The address is taken by value: the
// operation may outlive the caller's reference.
Windows::Foundation::IAsyncOperation<bool> Launch(std::shared_ptr<Windows::Foundation::Uri> uri) {
    if (!uri)
        throw Windows::Foundation::NullReferenceException("The address to launch is null.");
    co_return co_await Velt::Platform::CurrentHost().Launcher().LaunchUriAsync(uri);
}
} // namespace

Windows::Foundation::IAsyncOperation<bool>
Launcher::LaunchUriAsync(std::shared_ptr<Windows::Foundation::Uri> const& uri) {
    return Launch(uri);
}

} // namespace Windows::System
