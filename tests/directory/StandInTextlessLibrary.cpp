// An error-text library that lacks its text function.

extern "C" int StandInMarker() {
    return 1;
}
