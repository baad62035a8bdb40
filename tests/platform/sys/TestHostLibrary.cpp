// A stand-in host library for the library look-up tests: two exported functions and nothing
// else.

extern "C" {

int qzSysTestAnswer() {
    return 42;
}

/// An address inside this copy of the library, so that tests can tell two copies apart.
const int* qzSysTestMarker() {
    static const int marker = 0;
    return &marker;
}
}
