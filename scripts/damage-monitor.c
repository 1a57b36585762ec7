/* Prints when the X screen changes: one line per damage report on the root window (which covers
 * every window on it), "SECONDS X Y W H", SECONDS from CLOCK_MONOTONIC (the clock of Python's
 * time.monotonic()), and the box of what changed since the previous line.
 * Each report is acknowledged (XDamageSubtract) before the next is waited for, so a burst of
 * drawing gives one line per round trip, not one per rectangle drawn.
 * Prints "ready" once it listens; runs until killed or the display closes.
 * Build: cc -O2 -o damage-monitor damage-monitor.c -lXdamage -lXfixes -lX11 */
#include <stdio.h>
#include <time.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  int eventBase = 0, errorBase = 0;
  if (!XDamageQueryExtension(display, &eventBase, &errorBase)) {
    fprintf(stderr, "the display has no DAMAGE extension\n");
    return 1;
  }
  Damage damage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportNonEmpty);
  XSync(display, False);
  printf("ready\n");
  fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != eventBase + XDamageNotify) continue;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const XDamageNotifyEvent* notify = (const XDamageNotifyEvent*)&event;
    XDamageSubtract(display, damage, None, None);
    printf("%ld.%06ld %d %d %d %d\n", (long)now.tv_sec, now.tv_nsec / 1000, notify->area.x,
           notify->area.y, notify->area.width, notify->area.height);
    fflush(stdout);
  }
}
