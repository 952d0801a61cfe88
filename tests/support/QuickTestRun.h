#pragma once

class QObject;

namespace ParloTesting {

// Runs the Qt Quick Test files under `sourceDir` as QUICK_TEST_MAIN_WITH_SETUP does, and fails
// the run when Qt or the QML engine printed a warning, critical or fatal message that no test
// expected (TestCase.ignoreWarning) and that is not one of the platform's (PlatformMessages.h):
// a binding that throws or a component that cannot be made shows as a failure, not as noise.
int runQuickTests(int argc, char** argv, const char* name, const char* sourceDir, QObject* setup);

} // namespace ParloTesting
