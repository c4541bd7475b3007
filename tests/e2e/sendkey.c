/* sendkey.c -- sends one key press and release to an X window and disconnects at once, before
   the window can react: unlike xdotool, which stays connected a moment longer, it leaves the
   window's own clients as the server's only ones when the window acts on the key.
   Usage: sendkey WINDOW_ID KEYSYM_NAME */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

static void send(Display* display, Window window, int type, unsigned int keycode) {
  XEvent event = {0};
  event.xkey.type = type;
  event.xkey.display = display;
  event.xkey.window = window;
  event.xkey.root = DefaultRootWindow(display);
  event.xkey.time = CurrentTime;
  event.xkey.same_screen = True;
  event.xkey.keycode = keycode;
  XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: sendkey WINDOW_ID KEYSYM_NAME\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "sendkey: no display\n");
    return 1;
  }
  const KeySym keysym = XStringToKeysym(argv[2]);
  const unsigned int keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
  if (!keycode) {
    fprintf(stderr, "sendkey: no key named %s\n", argv[2]);
    XCloseDisplay(display);
    return 2;
  }
  const Window window = (Window)strtoul(argv[1], NULL, 0);
  send(display, window, KeyPress, keycode);
  send(display, window, KeyRelease, keycode);
  XCloseDisplay(display);
  return 0;
}
