#pragma once

// The functions through which type and member records reach the code that creates, fills, reads
// and writes instances. An empty function is an absent delegate.

#include "Windows.Foundation.h"

#include <functional>
#include <memory>
#include <string>

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {

using Activator = std::function<std::shared_ptr<Windows::Foundation::IInspectable>()>;

using AddToCollection =
    std::function<void(std::shared_ptr<Windows::Foundation::IInspectable> const& instance,
                       std::shared_ptr<Windows::Foundation::IInspectable> const& item)>;

using AddToDictionary =
    std::function<void(std::shared_ptr<Windows::Foundation::IInspectable> const& instance,
                       std::shared_ptr<Windows::Foundation::IInspectable> const& key,
                       std::shared_ptr<Windows::Foundation::IInspectable> const& item)>;

using CreateFromStringMethod =
    std::function<std::shared_ptr<Windows::Foundation::IInspectable>(std::string const& input)>;

using BoxInstanceMethod = std::function<std::shared_ptr<Windows::Foundation::IInspectable>(
    std::shared_ptr<Windows::Foundation::IInspectable> const& input)>;

using Getter = std::function<std::shared_ptr<Windows::Foundation::IInspectable>(
    std::shared_ptr<Windows::Foundation::IInspectable> const& instance)>;

using Setter =
    std::function<void(std::shared_ptr<Windows::Foundation::IInspectable> const& instance,
                       std::shared_ptr<Windows::Foundation::IInspectable> const& value)>;

} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
