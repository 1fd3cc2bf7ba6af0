#include "helpers/ResourceExtensions.h"

#include "Windows.ApplicationModel.Resources.h"

namespace Velt::Desktop::Helpers {

namespace {
// The loader of the app's default strings, made once on first use (and safely so when the first
// uses come from several threads). Made on first use rather than at program start, so that it
// never runs before the package's files are registered.
Windows::ApplicationModel::Resources::ResourceLoader const& ResLoader() {
    static Windows::ApplicationModel::Resources::ResourceLoader const resLoader;
    return resLoader;
}
} // namespace

std::string ResourceExtensions::GetLocalized(std::string const& resourceKey) {
    return ResLoader().GetString(resourceKey);
}

} // namespace Velt::Desktop::Helpers
