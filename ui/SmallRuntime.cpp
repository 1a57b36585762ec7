// Keeps the C++ runtime's size down in the Windows programs, whose file size is fixed.
//
// libstdc++'s default terminate handler prints the type of an uncaught exception, and to do so
// links the whole C++ name demangler (about 45 KB). Every event handler catches its failures and
// shows them in the error box, so nothing reaches terminate in normal operation; should anything
// still do so, ending the process at once is what the default handler does after printing, to a
// console that a GUI program does not have.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
