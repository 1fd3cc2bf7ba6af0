#pragma once

// Transitions a frame may play when it shows a page. The platform plays none of its own; the type
// exists so that navigation can be asked for one.

#include "Windows.Foundation.h"

namespace Windows::UI::Xaml::Media::Animation {

class NavigationTransitionInfo : public virtual Windows::Foundation::IInspectable {};

} // namespace Windows::UI::Xaml::Media::Animation
