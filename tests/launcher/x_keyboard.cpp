// The test extension is loaded at run time: its library is there wherever an X server is, its
// header need not be.
#include "x_keyboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <chrono>
#include <thread>

namespace {

using fake_key_fn = int (*)(Display*, unsigned, Bool, unsigned long);

// Searches the window tree depth first, testing w itself before its children, and returns the
// first match or 0. The atom is looked up with only-if-exists set, so asking does not create it.
// When it does not exist no window can carry the property, and the walk ends with 0.
Window find(Display* d, Window w, pid_t pid) {
  const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", True);
  if (pid_atom != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
      // Xlib delivers format 32 items as C longs, 8 bytes apart on a 64-bit system, so the value
      // is read through unsigned long. Format and count are tested first, so a property of another
      // shape is never read.
      const bool match = format == 32 && count == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
      XFree(data);
      if (match) return w;
    }
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) found = find(d, children[i], pid);
    if (children) XFree(children);
  }
  return found;
}

Window find_named(Display* d, Window w, const std::string& title) {
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    const bool match = title == name;
    XFree(name);
    if (match) return w;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) found = find_named(d, children[i], title);
    if (children) XFree(children);
  }
  return found;
}

}  // namespace

x_keyboard::x_keyboard() {
  xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
  if (xtst_) fake_key_ = dlsym(xtst_, "XTestFakeKeyEvent");
  display_ = XOpenDisplay(nullptr);
}

x_keyboard::~x_keyboard() {
  // The display goes first: an extension library can hook its own cleanup into the display, and
  // XCloseDisplay calls it, so the library must still be loaded then.
  if (display_) XCloseDisplay(display_);
  if (xtst_) dlclose(xtst_);
}

bool x_keyboard::usable() const { return display_ && fake_key_; }

unsigned long x_keyboard::window_of(pid_t pid) { return display_ ? find(display_, DefaultRootWindow(display_), pid) : 0; }

unsigned long x_keyboard::window_named(const std::string& title) {
  return display_ ? find_named(display_, DefaultRootWindow(display_), title) : 0;
}

// Call only when usable() is true: neither the display nor the function pointer is tested here.
void x_keyboard::type(unsigned long window, const std::vector<std::string>& keys) {
  using namespace std::chrono_literals;
  const auto fake = reinterpret_cast<fake_key_fn>(fake_key_);
  XRaiseWindow(display_, window);
  XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
  // XSync waits until the server has handled the raise and focus requests. The sleep then leaves
  // the program time to react before the first key.
  XSync(display_, False);
  std::this_thread::sleep_for(300ms);
  for (const std::string& key : keys) {
    const unsigned code = XKeysymToKeycode(display_, XStringToKeysym(key.c_str()));
    fake(display_, code, True, 0);
    // Sends the press out before the wait. Left in Xlib's buffer, it could reach the server
    // together with the release and the key would not be held.
    XSync(display_, False);
    std::this_thread::sleep_for(150ms);
    fake(display_, code, False, 0);
    XSync(display_, False);
    std::this_thread::sleep_for(250ms);
  }
}
