#!/usr/bin/env python3
"""play.py: plays AVI clips back to back through vaDiru with ctypes and
prints every event.

    KDXSIM_SPEED=max python3 play.py a.avi b.avi
    python3 play.py --library /opt/vadiru/lib/libvaDiru.so.2 a.avi

Without --library it loads libvaDiru.so.2 (vaDiru.dll on Windows) the way
the system finds libraries. Exit status 0 when the whole list has played."""

import argparse
import ctypes
import sys
import threading

PLAYEV = {1: "started", 2: "stopped", 4: "paused", 8: "resumed", 16: "clip done",
          32: "list end", 64: "repositioned", 0xFFFFFFFF: "error"}
PLAYEV_LISTEND = 32
PLAYEV_ERROR = 0xFFFFFFFF

u32 = ctypes.c_uint32


class ErrorInfoEx(ctypes.Structure):
    _fields_ = [("dwReserved", u32), ("dwError", u32), ("dwLocation", u32), ("dwDetail", u32),
                ("dwInfo1", ctypes.c_size_t), ("dwInfo2", u32), ("dwInfo3", u32),
                ("dwInfo4", u32), ("dwInfo5", u32), ("dwInfo6", u32)]


class PlayStatus(ctypes.Structure):
    _fields_ = [(name, u32) for name in ("dwStatusReserved", "dwEntries", "dwClip", "dwClipFrames",
                                         "dwPlayedFrames", "dwClipDropped", "dwDropped", "dwErrorCode")]


# The play callback takes (event, user); cdecl on every build.
PlayCallback = ctypes.CFUNCTYPE(None, u32, u32)
# A late event (a clip done after the list end) can still arrive after the
# session has closed: its callback must outlive the session.
callbacks = []


def load(path):
    name = path or ("vaDiru.dll" if sys.platform == "win32" else "libvaDiru.so.2")
    lib = ctypes.CDLL(name)
    lib.zkAVIPlay_Init.restype = ctypes.c_uint16
    lib.zkAVIPlay_Init.argtypes = [u32, u32]
    for name, args in (("GoodBye", []), ("Open", []), ("Close", []), ("Prepare", []), ("Play", []),
                       ("Unprepare", []), ("AddFile", [ctypes.c_char_p, u32]),
                       ("SetCallback", [PlayCallback, u32]),
                       ("GetStatus", [ctypes.POINTER(PlayStatus)]),
                       ("GetErrorEx", [ctypes.POINTER(ErrorInfoEx)])):
        function = getattr(lib, "zkAVIPlay_" + name)
        function.restype = u32
        function.argtypes = [u32] + args
    return lib


class Failure(Exception):
    pass


def check(lib, me, result, what):
    if result == 0:
        info = ErrorInfoEx()
        lib.zkAVIPlay_GetErrorEx(me, ctypes.byref(info))
        raise Failure("%s failed: error %d at location %d" % (what, info.dwError, info.dwLocation))


def play(lib, me, clips):
    ended = threading.Event()
    outcome = []

    # Runs on a thread of the library's own, one per event.
    def on_event(event, user):
        print("event %d: %s" % (event, PLAYEV.get(event, "unknown")), flush=True)
        if event in (PLAYEV_LISTEND, PLAYEV_ERROR):
            outcome.append(event)
            ended.set()

    callback = PlayCallback(on_event)
    callbacks.append(callback)
    check(lib, me, lib.zkAVIPlay_Open(me), "zkAVIPlay_Open")
    try:
        for clip in clips:
            check(lib, me, lib.zkAVIPlay_AddFile(me, clip.encode(), 0), "zkAVIPlay_AddFile " + clip)
        check(lib, me, lib.zkAVIPlay_SetCallback(me, callback, 0), "zkAVIPlay_SetCallback")
        check(lib, me, lib.zkAVIPlay_Prepare(me), "zkAVIPlay_Prepare")
        check(lib, me, lib.zkAVIPlay_Play(me), "zkAVIPlay_Play")
        if not ended.wait(60):
            raise Failure("the list did not end within 60 s")
        status = PlayStatus()
        lib.zkAVIPlay_GetStatus(me, ctypes.byref(status))
        print("played %d frames of %d clips" % (status.dwPlayedFrames, status.dwEntries))
        check(lib, me, outcome[0] == PLAYEV_LISTEND, "playback")
    finally:
        lib.zkAVIPlay_Close(me)


def main():
    parser = argparse.ArgumentParser(description="plays AVI clips through vaDiru")
    parser.add_argument("--library", help="path of libvaDiru.so.2 or vaDiru.dll")
    parser.add_argument("clips", nargs="+")
    args = parser.parse_args()
    lib = load(args.library)
    me = lib.zkAVIPlay_Init(0, 0)
    if me == 0:
        print("play.py: zkAVIPlay_Init failed: the board driver did not start", file=sys.stderr)
        return 1
    try:
        play(lib, me, args.clips)
        return 0
    except Failure as failure:
        print("play.py: %s" % failure, file=sys.stderr)
        return 1
    finally:
        lib.zkAVIPlay_GoodBye(me)


if __name__ == "__main__":
    sys.exit(main())
