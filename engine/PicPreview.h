#pragma once
// Preview mode (drawing inside the Display Properties dialog) and the password change.

// The Windows password-change dialog for the screensaver, owned by the window handed over on the
// command line. Ends quietly when the service is missing.
void ChangePassword();

// The live preview inside the window handed over on the command line. Returns when the preview
// window goes away.
void PreviewLoop();
