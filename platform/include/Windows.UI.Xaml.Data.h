/*
 * Defines how a data object announces changes: listeners subscribe through the interface, and a
 * handler receives the sender and the name of a property, not its new value, which it has to read
 * elsewhere.
 */
#pragma once

// Change notification for data objects.

#include "Windows.Foundation.h"

#include <memory>
#include <string>

namespace Windows::UI::Xaml::Data {

using Windows::Foundation::IInspectable;

class PropertyChangedEventArgs : public virtual IInspectable {
public:
    explicit PropertyChangedEventArgs(std::string propertyName)
        : _propertyName(std::move(propertyName)) {}
    // The changed property's name; empty means that every property may have changed.
    std::string const& PropertyName() const noexcept { return _propertyName; }

private:
    std::string _propertyName;
};

using PropertyChangedEventHandler =
    Windows::Foundation::Delegate<void(std::shared_ptr<IInspectable> const& sender,
                                       std::shared_ptr<PropertyChangedEventArgs> const& e)>;

// Holds no handler list of its own, so an implementing class must store the handlers and raise the
// event itself.
struct INotifyPropertyChanged : virtual IInspectable {
    virtual void add_PropertyChanged(PropertyChangedEventHandler const& handler) = 0;
    virtual void remove_PropertyChanged(PropertyChangedEventHandler const& handler) = 0;
};

} // namespace Windows::UI::Xaml::Data
