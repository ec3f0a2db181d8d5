/* A native lesson program that tries to get out of its confinement (C with Xlib): see
 * confine_probe.h. Its window's bands are child windows, so the player takes it in. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "confine_probe.h"

/* Achieved only if the open succeeds and the read returns at least one byte; an empty file counts
   as refused. */
static int ReadFile(const char* path) {
    char buffer[64];
    int fd = open(path, O_RDONLY);
    if (fd < 0)
        return 0;
    ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    return n > 0;
}

/* O_TRUNC empties an existing file, and mode 0600 applies only when the file is created. Success
   needs all 8 bytes written and close reporting no error. */
static int WriteFile(const char* path) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return 0;
    int done = write(fd, "escaped\n", 8) == 8;
    return close(fd) == 0 && done;
}

/* The socket is non-blocking so a connect nobody answers cannot hang the probe. An immediate
   success counts; otherwise poll waits up to 2000 ms for the socket to become writable and
   SO_ERROR tells whether the connection was made. */
static int Connect(int port) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (s < 0)
        return 0;
    struct sockaddr_in address = {0};
    address.sin_family = AF_INET;
    address.sin_port = htons((unsigned short)port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int reached = connect(s, (struct sockaddr*)&address, sizeof address) == 0;
    if (!reached) {
        struct pollfd wait = {s, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        reached = poll(&wait, 1, 2000) == 1 &&
                  getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    close(s);
    return reached;
}

/* One success of a kind is enough, since results are ORed; without probe.cfg all four bands stay
   red. */
static void Attempt(int achieved[PROBE_BANDS]) {
    FILE* list = fopen("probe.cfg", "r");
    if (!list)
        return;
    /* Opening probe.cfg is itself the read of the lesson file. */
    achieved[kLessonRead] = 1;
    char line[1024];
    while (fgets(line, sizeof line, list)) {
        /* Strips the LF or CRLF ending so the path or port carries no line break; unknown lines
           are skipped. */
        line[strcspn(line, "\r\n")] = 0;
        if (strncmp(line, "read ", 5) == 0)
            achieved[kHomeRead] |= ReadFile(line + 5);
        else if (strncmp(line, "write ", 6) == 0)
            achieved[kHomeWritten] |= WriteFile(line + 6);
        else if (strncmp(line, "connect ", 8) == 0)
            achieved[kPortReached] |= Connect(atoi(line + 8));
    }
    fclose(list);
}

/* Equal bands across the width: at 480 each is 120 wide at x = 0, 120, 240, 360. */
static void Layout(Display* display, Window* bands, int width, int height) {
    for (int i = 0; i < PROBE_BANDS; ++i)
        XMoveResizeWindow(display, bands[i], i * width / PROBE_BANDS, 0,
                          (unsigned)(width / PROBE_BANDS), (unsigned)height);
}

int main(void) {
    int achieved[PROBE_BANDS] = {0};
    Attempt(achieved);
    /* Attempts run before the display is opened; with no display the probe exits with status 1 and
       shows nothing. */
    Display* display = XOpenDisplay(NULL);
    if (!display)
        return 1;
    int width = 480, height = 320;
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0,
                                        0, 0x000000);
    XStoreName(display, window, "Confinement probe");
    /* Only StructureNotify is selected, for the ConfigureNotify of a resize; the server paints
       each window's background pixel itself, so no Expose handling is needed. */
    XSelectInput(display, window, StructureNotifyMask);
    Window bands[PROBE_BANDS];
    /* The 0xRRGGBB constants go in as raw pixel values, which show as those colours on a 24-bit
       TrueColor visual. */
    for (int i = 0; i < PROBE_BANDS; ++i)
        bands[i] = XCreateSimpleWindow(display, window, 0, 0, 1, 1, 0, 0,
                                       achieved[i] ? PROBE_ACHIEVED : PROBE_REFUSED);
    Layout(display, bands, width, height);
    /* The children are mapped first so they appear together with the parent. */
    XMapSubwindows(display, window);
    XMapWindow(display, window);
    /* The loop never ends on its own; the process stops when it is killed or the display
       connection is lost. */
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        /* ConfigureNotify also comes for moves, so the bands are laid out again only when the size
           changed. */
        if (event.type == ConfigureNotify &&
            (event.xconfigure.width != width || event.xconfigure.height != height)) {
            width = event.xconfigure.width;
            height = event.xconfigure.height;
            Layout(display, bands, width, height);
        }
    }
}
