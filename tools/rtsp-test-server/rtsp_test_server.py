#!/usr/bin/python3
"""Loopback RTSP server for Vistrel's tests and demos.

Serves one mount, /stream1, on 127.0.0.1 at a port the system picks (or --port).
Prints the bound port on one line and "ready" on the next once clients can connect.
The password of --user comes from the environment variable RTSP_TEST_PASSWORD,
never from the command line.
"""
import argparse
import os
import signal
import sys
import time

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtspServer  # noqa: E402


def video_branch(args, name):
    if args.file:
        # A recorded H.264 clip in MP4, sent at its own pace.
        return (f"filesrc location={args.file} ! qtdemux ! h264parse config-interval=-1 "
                f"! identity name=sendlog ! rtph264pay name={name} pt=96 config-interval={args.config_interval}")
    buffers = f" num-buffers={args.frames}" if args.frames > 0 else ""
    return (
        f"videotestsrc is-live=true pattern={args.pattern}{buffers} "
        f"! video/x-raw,format=I420,width={args.width},height={args.height},framerate={args.fps}/1 "
        # One thread: sliced threads would add a slice per core to every picture.
        f"! x264enc tune=zerolatency speed-preset=ultrafast key-int-max={args.fps} threads=1 "
        f"option-string=slices={args.slices}{':repeat-headers=0' if args.sets_in_sdp_only else ''} "
        f"! video/x-h264,profile=constrained-baseline "
        f"! rtph264pay name={name} pt=96 config-interval={args.config_interval}"
    )


def audio_branch(args, name):
    # 20 ms blocks at 8 kHz; a finite stream ends its audio with its video.
    buffers = ""
    if args.frames > 0:
        buffers = f" num-buffers={max(1, args.frames * 50 // args.fps)}"
    src = (f"audiotestsrc is-live=true wave=sine freq=440 samplesperbuffer=160{buffers} "
           f"! audio/x-raw,rate=8000,channels=1")
    if args.audio == "pcmu":
        return f"{src} ! mulawenc ! rtppcmupay name={name} pt=0"
    return f"{src} ! audioconvert ! audio/x-raw,format=S16BE,rate=8000,channels=1 ! rtpL16pay name={name} pt=97"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--video", choices=["h264", "none"], default="h264")
    parser.add_argument("--audio", choices=["pcmu", "l16", "none"], default="none")
    parser.add_argument("--user", default="", help="require Basic authentication for this user")
    parser.add_argument("--width", type=int, default=320)
    parser.add_argument("--height", type=int, default=240)
    parser.add_argument("--fps", type=int, default=25)
    parser.add_argument("--pattern", default="ball", help="videotestsrc pattern (ball, smpte, ...)")
    parser.add_argument("--slices", type=int, default=1, help="slices per picture")
    parser.add_argument("--sets-in-sdp-only", action="store_true",
                        help="send SPS and PPS only in the session description, never in the stream")
    parser.add_argument("--config-interval", type=int, default=0,
                        help="the payloader sends SPS and PPS this often in seconds (-1: before every key frame)")
    parser.add_argument("--file", default="", help="serve this H.264 MP4 clip instead of a test pattern")
    parser.add_argument("--shared", action="store_true", help="one stream shared by every client")
    parser.add_argument("--send-log", default="",
                        help="with --file: append 'frame-index monotonic-seconds' as each picture is sent")
    parser.add_argument("--frames", type=int, default=0, help="end the stream after this many pictures")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    if args.video == "none" and args.audio == "none":
        parser.error("nothing to serve")

    branches = []
    if args.video != "none":
        branches.append(video_branch(args, f"pay{len(branches)}"))
    if args.audio != "none":
        branches.append(audio_branch(args, f"pay{len(branches)}"))

    Gst.init(None)
    server = GstRtspServer.RTSPServer()
    server.set_address("127.0.0.1")
    server.set_service(str(args.port))

    factory = GstRtspServer.RTSPMediaFactory()
    factory.set_launch("( " + " ".join(branches) + " )")
    factory.set_shared(args.shared)
    if args.shared:
        # Clients join the one stream where it is, as with a camera: a joining client's PLAY range would
        # otherwise seek the stream every client shares, restart it for all, and can hang the server.
        # Announcing the media clock makes the media unseekable.
        factory.set_publish_clock_mode(GstRtspServer.RTSPPublishClockMode.CLOCK_AND_OFFSET)
    if args.file and args.send_log:
        log = open(args.send_log, "a", buffering=1)
        counter = [0]

        def on_buffer(_pad, _info):
            log.write(f"{counter[0]} {time.clock_gettime(time.CLOCK_MONOTONIC):.6f}\n")
            counter[0] += 1
            return Gst.PadProbeReturn.OK

        def on_configure(_factory, media):
            element = media.get_element().get_by_name("sendlog")
            if element:
                element.get_static_pad("src").add_probe(Gst.PadProbeType.BUFFER, on_buffer)

        factory.connect("media-configure", on_configure)
    factory.set_eos_shutdown(True)

    if args.user:
        password = os.environ.get("RTSP_TEST_PASSWORD", "")
        auth = GstRtspServer.RTSPAuth()
        token = GstRtspServer.RTSPToken()
        token.set_string(GstRtspServer.RTSP_TOKEN_MEDIA_FACTORY_ROLE, "viewer")
        auth.add_basic(GstRtspServer.RTSPAuth.make_basic(args.user, password), token)
        server.set_auth(auth)
        permissions = GstRtspServer.RTSPPermissions()
        permissions.add_permission_for_role("viewer", "media.factory.access", True)
        permissions.add_permission_for_role("viewer", "media.factory.construct", True)
        factory.set_permissions(permissions)

    server.get_mount_points().add_factory("/stream1", factory)
    if server.attach(None) == 0:
        print("could not attach the server", file=sys.stderr)
        return 1

    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGINT, loop.quit)
    print(server.get_bound_port(), flush=True)
    print("ready", flush=True)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
