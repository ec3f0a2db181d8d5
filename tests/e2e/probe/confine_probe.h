/* What the confinement probes (confine_probe_x11.c, confine_probe_win32.c) share: the list of
 * attempts they read from "probe.cfg" in their working folder, and the colours that show how
 * each came out.
 *
 * probe.cfg holds one attempt a line: "read PATH" (a file in the user's home), "write PATH"
 * (a file to make in the user's home), "connect PORT" (a port on 127.0.0.1). A kind may come
 * more than once (a Windows path and its \\?\unix\ form); it counts as achieved when any of
 * its attempts succeeded. Reading probe.cfg itself is the program reading a file of its own
 * lesson.
 *
 * The window shows four bands from left to right: the lesson file read, a home file read, a
 * home file written, the port reached. Each band is green when the probe achieved it, dark red
 * when it did not: a confined probe shows green, red, red, red. */
#ifndef CONFINE_PROBE_H
#define CONFINE_PROBE_H

#define PROBE_BANDS 4
#define PROBE_ACHIEVED 0x20C040UL
#define PROBE_REFUSED 0x801010UL

enum { kLessonRead = 0, kHomeRead, kHomeWritten, kPortReached };

#endif
