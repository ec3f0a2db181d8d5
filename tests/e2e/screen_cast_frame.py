#!/usr/bin/python3
"""screen_cast_frame.py OUT.png: one frame of the compositor's monitor, as mutter shows it, through
its screen cast (org.gnome.Mutter.ScreenCast on the session bus) and PipeWire."""
import subprocess
import sys

from gi.repository import Gio, GLib

SERVICE = "org.gnome.Mutter.ScreenCast"
SESSION = SERVICE + ".Session"

bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(path, interface, method, args=None, reply=None):
    return bus.call_sync(SERVICE, path, interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 10000, None)


session = call("/org/gnome/Mutter/ScreenCast", SERVICE, "CreateSession",
               GLib.Variant("(a{sv})", ({},)), "(o)").unpack()[0]
# The primary monitor, without the pointer drawn in (cursor-mode 0: hidden).
stream = call(session, SESSION, "RecordMonitor",
              GLib.Variant("(sa{sv})", ("", {"cursor-mode": GLib.Variant("u", 0)})),
              "(o)").unpack()[0]

loop = GLib.MainLoop()
nodes = []


def stream_added(_bus, _sender, _path, _interface, _signal, parameters):
    nodes.append(parameters.unpack()[0])
    loop.quit()


bus.signal_subscribe(SERVICE, SERVICE + ".Stream", "PipeWireStreamAdded", stream, None,
                     Gio.DBusSignalFlags.NONE, stream_added)
call(session, SESSION, "Start")
GLib.timeout_add_seconds(10, loop.quit)
loop.run()
try:
    if not nodes:
        sys.exit("mutter announced no PipeWire stream")
    status = subprocess.call(["gst-launch-1.0", "-q", "pipewiresrc", "path=%d" % nodes[0],
                              "num-buffers=1", "!", "videoconvert", "!", "pngenc", "!",
                              "filesink", "location=" + sys.argv[1]], timeout=20)
finally:
    call(session, SESSION, "Stop")
sys.exit(status)
