#pragma once

#include "Windows.Foundation.h"

#include <functional>
#include <memory>
#include <vector>

namespace Velt::Platform::Headless {

// Every element of type T in the tree below `root` (root included), in document order: each
// element's children as the element itself gives them (a panel's children, a control's content,
// a frame's page).
template <class T>
std::vector<std::shared_ptr<T>>
FindElements(std::shared_ptr<Windows::Foundation::IInspectable> const& root);

// The first element of type T below `root`, or null.
template <class T>
std::shared_ptr<T> FindElement(std::shared_ptr<Windows::Foundation::IInspectable> const& root) {
    auto all = FindElements<T>(root);
    return all.empty() ? nullptr : all.front();
}

namespace detail {
void Walk(
    std::shared_ptr<Windows::Foundation::IInspectable> const& node,
    std::function<void(std::shared_ptr<Windows::Foundation::IInspectable> const&)> const& visit);
} // namespace detail

template <class T>
std::vector<std::shared_ptr<T>>
FindElements(std::shared_ptr<Windows::Foundation::IInspectable> const& root) {
    std::vector<std::shared_ptr<T>> found;
    detail::Walk(root, [&](auto const& node) {
        if (auto element = std::dynamic_pointer_cast<T>(node))
            found.push_back(std::move(element));
    });
    return found;
}

} // namespace Velt::Platform::Headless
