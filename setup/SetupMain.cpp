// The installer's entry. The splash, backdrop and install dialog are not built yet: until then
// the program shows nothing and ends with exit code 0.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return 0; }
