#!/usr/bin/env python3
"""gate.py DIR...: holds back every read of the given directories' listings (fanotify permission
events) and lets them through one at a time, in name order, when told to: each line "step" on
standard input lets the next directory be read once something asks for it and answers "opened
NAME"; "open" or the end of input lets everything through and ends. A scan that reads the directories in name
order therefore advances by exactly one directory per step, however fast the machine is.
Prints "ready" once the directories are held. Needs the right to watch file systems (root);
without it, prints "unavailable: REASON" and exits with status 3."""
import ctypes
import os
import select
import struct
import sys

FAN_CLOEXEC = 0x1
FAN_CLASS_CONTENT = 0x4
FAN_MARK_ADD = 0x1
FAN_MARK_REMOVE = 0x2
FAN_ACCESS_PERM = 0x20000
FAN_ONDIR = 0x40000000
FAN_ALLOW = 0x1
AT_FDCWD = -100
METADATA = struct.Struct("IBBHQii")  # event_len, vers, reserved, metadata_len, mask, fd, pid


def main():
    libc = ctypes.CDLL(None, use_errno=True)
    libc.fanotify_mark.argtypes = [ctypes.c_int, ctypes.c_uint, ctypes.c_uint64, ctypes.c_int,
                                   ctypes.c_char_p]
    group = libc.fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, os.O_RDONLY)
    if group < 0:
        print("unavailable:", os.strerror(ctypes.get_errno()), flush=True)
        sys.exit(3)
    order = sorted(os.path.realpath(d) for d in sys.argv[1:])
    for directory in order:
        if libc.fanotify_mark(group, FAN_MARK_ADD, FAN_ACCESS_PERM | FAN_ONDIR, AT_FDCWD,
                              directory.encode()) != 0:
            print("unavailable:", os.strerror(ctypes.get_errno()), flush=True)
            sys.exit(3)
    print("ready", flush=True)

    held = {}  # directory -> event descriptors waiting for an answer

    def allow(fd):
        os.write(group, struct.pack("iI", fd, FAN_ALLOW))
        os.close(fd)

    def take_events():
        data = os.read(group, 65536)
        at = 0
        while at + METADATA.size <= len(data):
            length, _, _, _, _, fd, _ = METADATA.unpack_from(data, at)
            at += length
            if fd < 0:
                continue
            target = os.readlink(f"/proc/self/fd/{fd}")
            if target in order[:next_index]:
                allow(fd)  # already let through once: a second read passes at once
            else:
                held.setdefault(target, []).append(fd)

    next_index = 0
    for line in sys.stdin:
        if line.strip() != "step" or next_index == len(order):
            break
        wanted = order[next_index]
        while wanted not in held:
            take_events()
        next_index += 1
        # A listing takes several reads: once let through, the directory is watched no more,
        # and reads asked for before that are answered at once.
        libc.fanotify_mark(group, FAN_MARK_REMOVE, FAN_ACCESS_PERM | FAN_ONDIR, AT_FDCWD,
                           wanted.encode())
        for fd in held.pop(wanted):
            allow(fd)
        while select.select([group], [], [], 0.2)[0]:
            take_events()
        print("opened", os.path.basename(wanted), flush=True)
    # Closing the group lets every held read through and stops watching.
    os.close(group)


if __name__ == "__main__":
    main()
