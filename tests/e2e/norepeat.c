/* norepeat.c -- turns the X server's key autorepeat off: a key the tests hold down until the
   game has reacted then goes down once, as a player's press, and never repeats into the
   screen that follows.
   Usage: norepeat (on $DISPLAY) */
#include <X11/Xlib.h>
#include <stdio.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "norepeat: cannot open the display\n");
    return 1;
  }
  XAutoRepeatOff(display);
  XCloseDisplay(display);
  return 0;
}
