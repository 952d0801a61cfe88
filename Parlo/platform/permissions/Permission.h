#pragma once

namespace Parlo {

// A permission the user grants in the desktop's settings.
enum class Permission { microphone, accessibility };

} // namespace Parlo
