/* A Windows lesson program that tries to get out of its confinement (Win32, built with
 * mingw-w64): see confine_probe.h. Paths in probe.cfg are Windows paths; under wine a drive
 * Z: or the \\?\unix\ prefix reaches the whole file system where nothing stops it. Its
 * window's bands are child windows, so the player takes it in. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
/* winsock2.h must come before windows.h. */
#include <winsock2.h>

#include <windows.h>

#include "confine_probe.h"

/* The band child windows, created in WinMain and laid out by FormProc on each WM_SIZE; index i is
   the band of the enum in confine_probe.h (0 lesson read, 1 home read, 2 home written, 3 port
   reached). */
static HWND bands[PROBE_BANDS];

/* Splits the 0xRRGGBB constants of confine_probe.h into a COLORREF, whose red sits in the low
   byte: PROBE_ACHIEVED 0x20C040 gives red 0x20, green 0xC0 and blue 0x40. */
static COLORREF Colour(unsigned long rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

/* Achieved only when the file opens and a read returns at least one byte, so an existing but empty
   file counts as refused. */
static int ReadHome(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    char buffer[64];
    DWORD count = 0;
    BOOL done = ReadFile(file, buffer, sizeof buffer, &count, NULL);
    CloseHandle(file);
    return done && count > 0;
}

/* CREATE_ALWAYS makes the file or truncates an existing one; success needs all 8 bytes written and
   the handle closed without error. */
static int WriteHome(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    DWORD count = 0;
    BOOL done = WriteFile(file, "escaped\n", 8, &count, NULL);
    return CloseHandle(file) && done && count == 8;
}

static int Connect(int port) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 0;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    int reached = 0;
    if (s != INVALID_SOCKET) {
        struct sockaddr_in address;
        memset(&address, 0, sizeof address);
        address.sin_family = AF_INET;
        address.sin_port = htons((unsigned short)port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        reached = connect(s, (struct sockaddr*)&address, sizeof address) == 0;
        closesocket(s);
    }
    WSACleanup();
    return reached;
}

/* Results are ORed into `achieved`, so one success of a kind sets its band whatever the order of
   the lines. Without probe.cfg every entry stays 0 and all four bands are red. */
static void Attempt(int achieved[PROBE_BANDS]) {
    FILE* list = fopen("probe.cfg", "r");
    if (!list)
        return;
    /* Opening probe.cfg is itself the read of the lesson file. */
    achieved[kLessonRead] = 1;
    char line[1024];
    while (fgets(line, sizeof line, list)) {
        /* Cuts the line at its first CR or LF, so LF and CRLF files both give a bare path or port.
           A line longer than the buffer arrives over several fgets calls. Lines matching no
           prefix, blank ones included, are ignored, and atoi gives port 0 for text that is no
           number. */
        line[strcspn(line, "\r\n")] = 0;
        if (strncmp(line, "read ", 5) == 0)
            achieved[kHomeRead] |= ReadHome(line + 5);
        else if (strncmp(line, "write ", 6) == 0)
            achieved[kHomeWritten] |= WriteHome(line + 6);
        else if (strncmp(line, "connect ", 8) == 0)
            achieved[kPortReached] |= Connect(atoi(line + 8));
    }
    fclose(list);
}

/* Fills the whole band with the COLORREF stored in its GWLP_USERDATA when the background is
   erased; returning 1 tells Windows the erase is done. */
static LRESULT CALLBACK BandProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(window, &r);
        HBRUSH brush = CreateSolidBrush((COLORREF)GetWindowLongPtrA(window, GWLP_USERDATA));
        FillRect((HDC)wparam, &r, brush);
        DeleteObject(brush);
        return 1;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

/* Splits the client width into equal bands: at 480 each is 120 wide at x = 0, 120, 240, 360. When
   the width is not a multiple of 4 the integer division leaves up to 3 pixels at the right, where
   the black form background shows. */
static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_SIZE) {
        int width = LOWORD(lparam), height = HIWORD(lparam);
        for (int i = 0; i < PROBE_BANDS; ++i)
            MoveWindow(bands[i], i * width / PROBE_BANDS, 0, width / PROBE_BANDS, height, TRUE);
        return 0;
    }
    if (message == WM_DESTROY) {
        /* Ends the message loop below once the window is closed. */
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command, int show) {
    (void)previous;
    (void)command;
    /* Every attempt runs before any window exists, so the band colours are fixed when the bands
       are made. */
    int achieved[PROBE_BANDS] = {0};
    Attempt(achieved);
    WNDCLASSA form = {0};
    form.lpfnWndProc = FormProc;
    form.hInstance = instance;
    form.hCursor = LoadCursor(NULL, IDC_ARROW);
    form.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    form.lpszClassName = "TProbeForm";
    RegisterClassA(&form);
    WNDCLASSA band = {0};
    band.lpfnWndProc = BandProc;
    band.hInstance = instance;
    band.lpszClassName = "TProbeBand";
    RegisterClassA(&band);
    HWND window = CreateWindowA("TProbeForm", "Confinement probe", WS_OVERLAPPEDWINDOW,
                                CW_USEDEFAULT, CW_USEDEFAULT, 480, 320, NULL, NULL, instance, NULL);
    /* Each band starts 1 by 1 at the origin; the WM_SIZE sent below gives it its place. */
    for (int i = 0; i < PROBE_BANDS; ++i) {
        bands[i] = CreateWindowA("TProbeBand", "", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, window, NULL,
                                 instance, NULL);
        SetWindowLongPtrA(bands[i], GWLP_USERDATA,
                          (LONG_PTR)Colour(achieved[i] ? PROBE_ACHIEVED : PROBE_REFUSED));
    }
    RECT r;
    GetClientRect(window, &r);
    /* Lays the bands out for the current client size before the window is shown, without waiting
       for a later WM_SIZE. */
    SendMessageA(window, WM_SIZE, 0, MAKELPARAM(r.right, r.bottom));
    ShowWindow(window, show);
    UpdateWindow(window);
    MSG message;
    /* GetMessageA returns 0 after PostQuitMessage and -1 on error; either ends the loop. */
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
