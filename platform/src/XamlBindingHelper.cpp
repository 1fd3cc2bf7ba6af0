/*
 * Converts a value to a requested type: null stays null, a value already of that type is returned
 * as the same object, and a string becomes a Uri when one is wanted. Anything else throws
 * InvalidCastException.
 */
#include "Windows.UI.Xaml.Markup.h"

namespace Windows::UI::Xaml::Markup {

using Windows::Foundation::IPropertyValue;

std::shared_ptr<IInspectable>
XamlBindingHelper::ConvertValue(TypeName type, std::shared_ptr<IInspectable> const& value) {
    if (!value)
        return nullptr;
    // A box is judged by the type of the value inside it, not by its own.
    if (auto const* boxed = dynamic_cast<IPropertyValue const*>(value.get())) {
        if (boxed->ValueType() == type)
            return value;
    } else if (Windows::Foundation::TypeOf(*value) == type) {
        return value;
    }
    if (type == Windows::Foundation::TypeOf<Windows::Foundation::Uri>())
        if (auto text = Windows::Foundation::try_unbox<std::string>(value))
            return Windows::Foundation::make<Windows::Foundation::Uri>(*text);
    throw Windows::Foundation::InvalidCastException();
}

} // namespace Windows::UI::Xaml::Markup
