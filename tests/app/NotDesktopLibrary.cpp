// A loadable library without the desktop application's entry.
extern "C" int parloSomethingElse() {
    return 0;
}
