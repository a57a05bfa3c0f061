// Test helper: dies of the fault an empty import slot gives, a call to address 0. The tests check
// that such a crash ends the program at once, with its backtrace in the output.
#include <windows.h>

int wmain() {
    void (*volatile empty)() = nullptr;
    empty();
    return 0;
}
