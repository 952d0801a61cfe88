#pragma once

#include <glib-object.h>

namespace Parlo {

// Owns one GObject reference; null stays null.
template <typename T> struct GObjectRef {
    explicit GObjectRef(T* owned)
        : object(owned) {}
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
    ~GObjectRef() {
        if (object)
            g_object_unref(object);
    }

    T* object;
};

} // namespace Parlo
