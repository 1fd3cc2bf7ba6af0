// Watches what the largest window on an X display shows, from outside the program, so that
// every program is timed the same way. It reads the window's pixels as fast as the X server
// answers (through shared memory) and prints a line each time what it sees changes:
//
//   <CLOCK_MONOTONIC seconds> <state> <dominant colour> <width>x<height>
//
// where the state is
//   none     no window is mapped
//   black    the window is mapped and all black: nothing drawn yet, or a black frame
//   blank    the window is all one colour other than black: a frame with nothing in it
//   page     at least half of the window shows the page's colour
//   content  anything else: widgets (for velt-desktop, the toolbar and the loading panel)
//
// Usage: velt-frame-watch PAGE_COLOUR [DUMP_DIR]
//   PAGE_COLOUR is RRGGBB; with DUMP_DIR, the whole window is saved as a PPM picture at each
//   change, named by its order and state. Runs until it is killed.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int IgnoreErrors(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

static double Now(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static int Near(unsigned long a, unsigned long b) {
    for (int shift = 0; shift < 24; shift += 8) {
        int const d = (int)((a >> shift) & 0xff) - (int)((b >> shift) & 0xff);
        if (d < -8 || d > 8)
            return 0;
    }
    return 1;
}

// The largest viewable top-level window; without a window manager these are the root's children.
static Window Largest(Display* display, int* width, int* height) {
    Window root = DefaultRootWindow(display), parent, *children = NULL, best = 0;
    unsigned int count = 0;
    long bestArea = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes))
            continue;
        long const area = (long)attributes.width * attributes.height;
        if (attributes.map_state == IsViewable && attributes.class == InputOutput &&
            attributes.width >= 200 && attributes.height >= 200 && area > bestArea) {
            best = children[i];
            bestArea = area;
            *width = attributes.width;
            *height = attributes.height;
        }
    }
    if (children)
        XFree(children);
    return best;
}

static void Dump(Display* display, Window window, int width, int height, char const* path) {
    XImage* image =
        XGetImage(display, window, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
    if (!image)
        return;
    FILE* file = fopen(path, "wb");
    if (file) {
        fprintf(file, "P6\n%d %d\n255\n", width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned long const pixel = XGetPixel(image, x, y);
                unsigned char const rgb[3] = {(unsigned char)(pixel >> 16),
                                              (unsigned char)(pixel >> 8), (unsigned char)pixel};
                fwrite(rgb, 1, 3, file);
            }
        fclose(file);
    }
    XDestroyImage(image);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s PAGE_COLOUR [DUMP_DIR]\n", argv[0]);
        return 2;
    }
    unsigned long const pageColour = strtoul(argv[1], NULL, 16);
    char const* dumps = argc > 2 ? argv[2] : NULL;
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    char last[64] = "";
    int changes = 0;
    XShmSegmentInfo shm = {0};
    XImage* image = NULL;
    Screen* const screen = DefaultScreenOfDisplay(display);
    for (;;) {
        int width = 0, height = 0;
        Window const window = Largest(display, &width, &height);
        char state[64];
        if (!window) {
            snprintf(state, sizeof state, "none - 0x0");
        } else {
            if (!image || image->width != width || image->height != height) {
                if (image) {
                    XShmDetach(display, &shm);
                    XDestroyImage(image);
                    shmdt(shm.shmaddr);
                }
                image = XShmCreateImage(display, DefaultVisualOfScreen(screen),
                                        (unsigned)DefaultDepthOfScreen(screen), ZPixmap, NULL, &shm,
                                        (unsigned)width, (unsigned)height);
                shm.shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * image->height,
                                   IPC_CREAT | 0600);
                shm.shmaddr = image->data = shmat(shm.shmid, NULL, 0);
                shm.readOnly = False;
                XShmAttach(display, &shm);
                XSync(display, False);
                // Gone once both sides have let go of it.
                shmctl(shm.shmid, IPC_RMID, NULL);
            }
            if (!XShmGetImage(display, window, image, 0, 0, AllPlanes))
                continue;
            // Every other pixel of every other row: a spinner or a line of text is still seen.
            unsigned long const dominant = XGetPixel(image, width / 2, height / 2) & 0xffffff;
            long count = 0, page = 0, same = 0, black = 0;
            for (int y = 0; y < height; y += 2)
                for (int x = 0; x < width; x += 2) {
                    unsigned long const pixel = XGetPixel(image, x, y) & 0xffffff;
                    ++count;
                    same += Near(pixel, dominant);
                    page += Near(pixel, pageColour);
                    black += Near(pixel, 0);
                }
            char const* kind = "content";
            if (page * 2 >= count)
                kind = "page";
            else if (black == count)
                kind = "black";
            else if (same == count)
                kind = "blank";
            snprintf(state, sizeof state, "%s %06lx %dx%d", kind, dominant, width, height);
        }
        if (strcmp(state, last) != 0) {
            printf("%.6f %s\n", Now(), state);
            fflush(stdout);
            strcpy(last, state);
            if (dumps && window) {
                char path[4096];
                snprintf(path, sizeof path, "%s/%02d-%.*s.ppm", dumps, changes,
                         (int)strcspn(state, " "), state);
                Dump(display, window, width, height, path);
            }
            ++changes;
        }
        // A few milliseconds apart, a small fraction of a frame: the programs and the X server
        // keep the processor to themselves most of the time.
        usleep(2000);
    }
}
