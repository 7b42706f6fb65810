// Times a window of the real program from outside it, on its X display: the moment the window
// titled FIRST goes (the search's progress window), then the window titled SECOND (the
// found-models window) as it shows and as its pixels settle. The window is read back every few
// milliseconds; it is painted when it shows what it shows for good (no change for SETTLE ms).
//
//   watch_windows FIRST SECOND [settle_ms=3000] [timeout_s=3600]
//
// Prints one line: "closed->shown <ms> closed->painted <ms> changes <n> seen-first <yes|no>".
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0; // a window may go between the listing and the look at it
}

std::string titleOf(Display* dpy, Window w)
{
    static const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(dpy, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success
        && data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(dpy, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// The viewable window of that title under w (the window manager's frames hold the program's).
Window find(Display* dpy, Window w, const std::string& title, int depth = 0)
{
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &n))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable)
            continue;
        if (titleOf(dpy, children[i]) == title)
            found = children[i];
        else if (depth < 3)
            found = find(dpy, children[i], title, depth + 1);
    }
    if (children)
        XFree(children);
    return found;
}

uint64_t hashOf(Display* dpy, Window w, bool& ok)
{
    ok = false;
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable)
        return 0;
    XImage* img = XGetImage(dpy, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!img)
        return 0;
    uint64_t h = 1469598103934665603ull;
    const size_t bytes = size_t(img->bytes_per_line) * size_t(img->height);
    for (size_t i = 0; i < bytes; ++i) {
        h ^= uint8_t(img->data[i]);
        h *= 1099511628211ull;
    }
    h ^= uint64_t(a.width) << 32 | uint64_t(a.height);
    XDestroyImage(img);
    ok = true;
    return h;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: watch_windows FIRST SECOND [settle_ms] [timeout_s]\n");
        return 2;
    }
    const std::string first = argv[1];
    const std::string second = argv[2];
    const double settleMs = argc > 3 ? std::atof(argv[3]) : 3000;
    const double timeoutMs = (argc > 4 ? std::atof(argv[4]) : 3600) * 1000;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "watch_windows: no display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(dpy);
    const auto start = Clock::now();
    const auto pause = std::chrono::milliseconds(2);

    // The first window shows, then goes.
    bool seenFirst = false;
    while (!find(dpy, root, first)) {
        if (find(dpy, root, second))
            break; // over before it was seen
        if (msSince(start) > timeoutMs)
            return 1;
        std::this_thread::sleep_for(pause);
    }
    while (find(dpy, root, first)) {
        seenFirst = true;
        if (msSince(start) > timeoutMs)
            return 1;
        std::this_thread::sleep_for(pause);
    }
    const auto closed = Clock::now();

    Window w = 0;
    while (!(w = find(dpy, root, second))) {
        if (msSince(start) > timeoutMs)
            return 1;
        std::this_thread::sleep_for(pause);
    }
    const double shown = msSince(closed);

    // Read back until nothing changes for the settling time.
    uint64_t last = 0;
    double lastChange = shown;
    int changes = 0;
    auto stable = Clock::now();
    while (msSince(stable) < settleMs && msSince(start) < timeoutMs) {
        bool ok = false;
        const double at = msSince(closed);
        const uint64_t h = hashOf(dpy, w, ok);
        if (ok && h != last) {
            last = h;
            lastChange = at;
            ++changes;
            stable = Clock::now();
        }
        std::this_thread::sleep_for(pause);
    }
    std::printf("closed->shown %.0f closed->painted %.0f changes %d seen-first %s\n", shown, lastChange, changes,
                seenFirst ? "yes" : "no");
    XCloseDisplay(dpy);
    return 0;
}
