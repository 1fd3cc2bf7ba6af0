#pragma once

// One strong reference to a GObject, released when the holder goes. Widgets are created with a
// floating reference; Sink takes it over, so the holder (not the widget's parent) decides when a
// widget dies and a widget can move between containers without being destroyed on the way.

#include <glib-object.h>

#include <utility>

namespace Velt::Platform::Desktop {

template <class T> class GRef {
public:
    GRef() noexcept = default;
    GRef(GRef const& other) noexcept : _object(other._object) {
        if (_object)
            g_object_ref(_object);
    }
    GRef(GRef&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    GRef& operator=(GRef other) noexcept {
        std::swap(_object, other._object);
        return *this;
    }
    ~GRef() { reset(); }

    // Takes over a reference the caller owns (a full one, as from g_object_new of a non-widget).
    static GRef Adopt(T* object) noexcept {
        GRef ref;
        ref._object = object;
        return ref;
    }
    // Takes a reference of its own: sinks a floating one, adds one otherwise.
    static GRef Sink(T* object) noexcept {
        GRef ref;
        ref._object = object ? static_cast<T*>(g_object_ref_sink(object)) : nullptr;
        return ref;
    }

    T* get() const noexcept { return _object; }
    explicit operator bool() const noexcept { return _object != nullptr; }
    void reset() noexcept {
        if (auto* object = std::exchange(_object, nullptr))
            g_object_unref(object);
    }

private:
    T* _object = nullptr;
};

} // namespace Velt::Platform::Desktop
