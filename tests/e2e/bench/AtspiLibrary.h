#pragma once

#include <QString>

namespace ParloBench {

// A string libatspi returned, freed.
QString takeAtspiString(char* text);

// Makes sure libatspi is initialised in this process. It stays initialised until the process
// ends: libatspi cannot be initialised again after atspi_exit. Throws BenchError when the session
// bus or display is missing or libatspi cannot reach the accessibility bus.
class AtspiLibrary {
public:
    AtspiLibrary();
};

} // namespace ParloBench
