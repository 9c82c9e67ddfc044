# SPDX-License-Identifier: MIT
"""A stand-in Wayland compositor for the capture's own faults, which sway never shows: just
enough of the wire protocol (the registry, wl_shm, wl_output, screencopy) to answer a
capture in one of a few ways, on a socket of its own, from a thread.

    with FakeCompositor("refuse") as fake:
        run wlshot with WAYLAND_DISPLAY=fake.path

Ways ("behaviour"):
    full            accepts nothing, its queue of connections full
    silent          accepts the connection and never answers
    no-screencopy   offers wl_shm and an output, no screencopy
    no-answer       offers everything, never answers the capture
    refuse          sends `failed` for the capture
    rgb565          offers the copy only as RGB565
    copy            copies PIXELS (XBGR8888, bottom row first) and says y_invert
screencopy_version is the version offered: before 3 there is no buffer_done.
The one output ("FAKE-1", from wl_output 4's name) lies at (100, 50), its mode 8 x 4 at scale 2
turned a quarter: 2 x 4 logical pixels.
"""

import array
import mmap
import os
import socket
import struct
import tempfile
import threading

XBGR8888, RGB565 = 0x34324258, 0x36314752
# What `copy` puts in the 3 x 2 buffer, as (r, g, b): top row, then bottom row.
PIXELS = [[(255, 0, 0), (0, 255, 0), (0, 0, 255)], [(10, 20, 30), (40, 50, 60), (70, 80, 90)]]
OUTPUT_LINE = "FAKE-1 100 50 2 4"


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


class FakeCompositor:
    def __init__(self, behaviour, screencopy_version=3):
        self.behaviour, self.screencopy_version = behaviour, screencopy_version
        self.folder = tempfile.mkdtemp(prefix="velquine-fake-wl-")
        self.path = os.path.join(self.folder, "wayland-fake")
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(self.path)
        self.queued = []
        if behaviour == "full":
            # A queue of none takes one connection; then every connect finds it full.
            self.listener.listen(0)
            while True:
                client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                client.setblocking(False)
                self.queued.append(client)
                try:
                    client.connect(self.path)
                except BlockingIOError:
                    break
            self.thread = None
            return
        self.listener.listen(4)
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for client in self.queued:
            client.close()
        self.listener.shutdown(socket.SHUT_RDWR)
        self.listener.close()
        if self.thread:
            self.thread.join(10)
        os.unlink(self.path)
        os.rmdir(self.folder)

    def _serve(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            fds, pools = [], {}
            with conn:
                try:
                    self._client(conn, fds, pools)
                except (OSError, struct.error):
                    pass
                finally:
                    for fd in fds + [fd for fd, _ in pools.values()]:
                        os.close(fd)

    def _client(self, conn, fds, pools):
        """Answers one client until it goes; the descriptors it sent are left in fds and
        pools."""
        objects = {1: "wl_display"}
        pending, buffers = b"", {}
        globals_ = [(1, "wl_shm", 1), (2, "wl_output", 4)]
        if self.behaviour != "no-screencopy":
            globals_.append((3, "zwlr_screencopy_manager_v1", self.screencopy_version))

        def send(obj, opcode, payload=b""):
            conn.sendall(struct.pack("<II", obj, (8 + len(payload)) << 16 | opcode) + payload)

        while True:
            data, ancillary, _, _ = conn.recvmsg(65536, socket.CMSG_SPACE(16 * 4))
            if not data:
                return
            for level, kind, raw in ancillary:
                if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
                    fds.extend(array.array("i", raw[:len(raw) - len(raw) % 4]))
            if self.behaviour == "silent":
                continue
            pending += data
            while len(pending) >= 8:
                obj, word = struct.unpack_from("<II", pending)
                size, opcode = word >> 16, word & 0xFFFF
                if len(pending) < size:
                    break
                args, pending = pending[8:size], pending[size:]
                kind = objects.get(obj)
                if kind == "wl_display" and opcode == 0:          # sync
                    (callback,) = struct.unpack("<I", args)
                    send(callback, 0, struct.pack("<I", 0))
                    send(1, 1, struct.pack("<I", callback))      # delete_id
                elif kind == "wl_display" and opcode == 1:        # get_registry
                    (registry,) = struct.unpack("<I", args)
                    objects[registry] = "wl_registry"
                    for name, interface, version in globals_:
                        send(registry, 0, struct.pack("<I", name) + _string(interface)
                             + struct.pack("<I", version))
                elif kind == "wl_registry" and opcode == 0:       # bind
                    (length,) = struct.unpack_from("<I", args, 4)
                    interface = args[8:8 + length - 1].decode()
                    version, new = struct.unpack_from("<II", args, 8 + length + (-length % 4))
                    objects[new] = interface
                    if interface == "wl_output":
                        send(new, 0, struct.pack("<iiiii", 100, 50, 0, 0, 0) + _string("make")
                             + _string("model") + struct.pack("<i", 1))
                        send(new, 1, struct.pack("<Iiii", 3, 8, 4, 60000))
                        send(new, 3, struct.pack("<i", 2))
                        send(new, 4, _string("FAKE-1"))
                        send(new, 2)
                elif kind == "wl_shm" and opcode == 0:            # create_pool
                    new, pool_size = struct.unpack("<Ii", args)
                    objects[new] = "wl_shm_pool"
                    pools[new] = (fds.pop(0), pool_size)
                elif kind == "wl_shm_pool" and opcode == 0:       # create_buffer
                    new, offset, width, height, stride, fmt = struct.unpack("<IiiiiI", args)
                    objects[new] = "wl_buffer"
                    buffers[new] = (pools[obj], offset, height, stride)
                elif kind == "zwlr_screencopy_manager_v1" and opcode == 0:  # capture_output
                    frame, _, _ = struct.unpack("<IiI", args)
                    objects[frame] = "frame"
                    self._offer(send, frame)
                elif kind == "frame" and opcode == 0:             # copy
                    (buffer,) = struct.unpack("<I", args)
                    self._copy(buffers[buffer])
                    send(obj, 1, struct.pack("<I", 1))           # flags: y_invert
                    send(obj, 2, struct.pack("<III", 0, 0, 0))   # ready

    def _offer(self, send, frame):
        if self.behaviour == "no-answer":
            return
        if self.behaviour == "refuse":
            send(frame, 3)
            return
        fmt = RGB565 if self.behaviour == "rgb565" else XBGR8888
        send(frame, 0, struct.pack("<IIII", fmt, 3, 2, 16))
        if self.screencopy_version >= 3:
            send(frame, 6)                                       # buffer_done

    @staticmethod
    def _copy(buffer):
        (fd, pool_size), offset, height, stride = buffer
        with mmap.mmap(fd, pool_size) as memory:
            for row, colours in enumerate(reversed(PIXELS)):    # y-inverted: the bottom first
                line = b"".join(bytes((r, g, b, 0x7F)) for r, g, b in colours)
                start = offset + row * stride
                memory[start:start + len(line)] = line
