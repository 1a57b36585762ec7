#pragma once
// Preview mode (drawing inside the Display Properties dialog) and the password change.

// The Windows password-change dialog for the screensaver, owned by the window handed over on the
// command line. Ends quietly when the service is missing.
void ChangePassword();

// The live preview inside the window handed over on the command line: a disabled child window of
// class "PICSHOW" over the whole parent, into which the package's preview bitmap is revealed from
// the top, one pixel row every 5 ms. Returns when the preview window goes away, at once when the
// handle names no window.
void PreviewLoop();
