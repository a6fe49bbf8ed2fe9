#!/usr/bin/env python3
"""Stand-in exchange server of the multi-user mode, for tests and trials.

Written from the frame and record tables alone (standard library only), so that a
layout fault cannot hide on both sides of the exchange. It listens on 127.0.0.1 only.

    exchange_server.py [port]      port 31000 unless given; 0 takes any free port

Every line it prints on stdout is one JSON object; the first is {"event": "listening",
"port": N}. Received messages are printed with their records decoded:

    {"event": "connected", "client": 1}
    {"event": "recv", "client": 1, "kind": 6, "record": {...}, "assigned": 3}
    {"event": "recv", "client": 1, "kind": 10, "ids": [3, 4]}
    {"event": "closed", "client": 1}

It answers kind 1 with its stored records, gives a new id to each object of kind 6 and
to each kind-7 answer and stores it (replying kind 8 with the record, its id set, and
the same payload), and drops the stored records named by kind 10. Commands on stdin,
one a line, each acknowledged by {"event": "done", "command": NAME} (or "error"):

    store RECORD_JSON          add a record to the stored user map (id kept)
    clear                      forget the stored user map
    send KIND RECORD_JSON      send one record as a message of that kind (6, 7, 8, 21)
    send10 ID ...              kind 10 with the given ids
    send20 TYPE                kind 20 asking for a geometry of that type
    sendraw KIND HEX           a message of that kind with the given payload bytes
    replay PATH [CHUNK]        write the file's bytes as they are, CHUNK bytes at a time
    stored                     print the stored records
    clients                    print the number of connected stations
    drop                       stop listening and close every connection (the stored
                               user map stays), as a server that went away
    listen                     listen again on the same port
    quit                       stop

RECORD_JSON fields (all optional): id, flag, code, type, name, number, points (a list
of [lat, lon, height]), payload (hex). Records are printed with the same fields plus
"second" and "third" (the two header fields written as 1) and "size".
"""

import json
import socket
import struct
import sys
import threading
import time

MARKER = b"#$NETWORK\x00DATA\x00BLOCK"
MAX_BLOCK = 64 * 1024 * 1024

_out_lock = threading.Lock()


def emit(obj):
    with _out_lock:
        sys.stdout.write(json.dumps(obj, ensure_ascii=False) + "\n")
        sys.stdout.flush()


# --- record ---------------------------------------------------------------------------

def encode_record(rec):
    name = rec.get("name", "").encode("utf-8")
    points = rec.get("points", [])
    payload = bytes.fromhex(rec.get("payload", ""))
    out = struct.pack("<iiiBqii", rec.get("id", -1), 1, 1, rec.get("flag", 0), rec.get("code", 14000000),
                      rec.get("type", 1), len(name))
    out += name
    out += struct.pack("<ii", rec.get("number", -1), len(points))
    for p in points:
        out += struct.pack("<ddd", float(p[0]), float(p[1]), float(p[2]))
    out += struct.pack("<i", len(payload)) + payload
    return out


def decode_record(data):
    """The record at the start of data and the bytes it took, or (None, 0)."""
    if len(data) < 29:
        return None, 0
    rid, second, third, flag, code, gtype, n = struct.unpack_from("<iiiBqii", data, 0)
    pos = 29
    if n < 0 or pos + n + 8 > len(data):
        return None, 0
    try:
        name = data[pos:pos + n].decode("utf-8")
    except UnicodeDecodeError:
        return None, 0
    pos += n
    number, k = struct.unpack_from("<ii", data, pos)
    pos += 8
    if k < 0 or pos + 24 * k + 4 > len(data):
        return None, 0
    points = [list(struct.unpack_from("<ddd", data, pos + 24 * i)) for i in range(k)]
    pos += 24 * k
    (m,) = struct.unpack_from("<i", data, pos)
    pos += 4
    if m < 0 or pos + m > len(data):
        return None, 0
    payload = data[pos:pos + m]
    pos += m
    return {"id": rid, "second": second, "third": third, "flag": flag, "code": code, "type": gtype,
            "name": name, "number": number, "points": points, "payload": payload.hex(), "size": pos}, pos


def public(rec):
    return {k: v for k, v in rec.items() if k not in ("second", "third", "size")}


# --- frames ---------------------------------------------------------------------------

def frame(kind, payload):
    return MARKER + struct.pack("<ii", len(payload) + 8, kind) + payload


def extract(buf):
    """Blocks cut out of the bytearray buf, which keeps what is left."""
    blocks = []
    while True:
        m = buf.find(MARKER)
        if m < 0 or len(buf) - m - 20 < 1:
            # keep a possible marker start only
            keep = len(buf) - 19 if m < 0 else m
            if keep > 0:
                del buf[:keep]
            return blocks
        if len(buf) - m - 20 < 4:
            del buf[:m]
            return blocks
        (length,) = struct.unpack_from("<i", buf, m + 20)
        if length < 8 or length > MAX_BLOCK:
            del buf[:m + 1]
            continue
        if len(buf) - m - 20 < length:
            del buf[:m]
            return blocks
        blocks.append(bytes(buf[m + 20:m + 20 + length]))
        del buf[:m + 20 + length]


# --- server ---------------------------------------------------------------------------

class Server:
    def __init__(self, port):
        self.lock = threading.Lock()
        self.clients = {}
        self.next_client = 1
        self.next_id = 1
        self.stored = []
        self.listener = None
        self.port = port
        self.listen()

    def listen(self):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            listener.bind(("127.0.0.1", self.port))
            listener.listen(16)
        except OSError:
            listener.close()
            raise
        self.listener = listener
        self.port = listener.getsockname()[1]
        threading.Thread(target=self.accept_loop, args=(listener,), daemon=True).start()

    def drop(self):
        with self.lock:
            listener, self.listener = self.listener, None
        if listener is not None:
            # Wakes the accept loop, which then ends.
            try:
                listener.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            listener.close()
        with self.lock:
            conns = list(self.clients.values())
        for conn in conns:
            # The read loop sees the end and drops the station.
            try:
                conn.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def accept_loop(self, listener):
        while True:
            try:
                conn, _ = listener.accept()
            except OSError:
                return
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            with self.lock:
                if listener is not self.listener:
                    # Taken as the server was dropped: it goes with the others.
                    conn.close()
                    return
                cid = self.next_client
                self.next_client += 1
                self.clients[cid] = conn
            emit({"event": "connected", "client": cid})
            threading.Thread(target=self.read_loop, args=(cid, conn), daemon=True).start()

    def write(self, cid, data):
        with self.lock:
            conn = self.clients.get(cid)
        if conn is not None:
            try:
                conn.sendall(data)
            except OSError:
                pass

    def broadcast(self, data, chunk=0):
        with self.lock:
            conns = list(self.clients.values())
        for conn in conns:
            try:
                if chunk <= 0:
                    conn.sendall(data)
                else:
                    for i in range(0, len(data), chunk):
                        conn.sendall(data[i:i + chunk])
                        time.sleep(0.002)
            except OSError:
                pass

    def read_loop(self, cid, conn):
        buf = bytearray()
        while True:
            try:
                data = conn.recv(65536)
            except OSError:
                data = b""
            if not data:
                break
            buf += data
            for block in extract(buf):
                self.handle(cid, block)
        with self.lock:
            self.clients.pop(cid, None)
        conn.close()
        emit({"event": "closed", "client": cid})

    def give_id(self, rec):
        with self.lock:
            rec["id"] = self.next_id
            self.next_id += 1
            self.stored.append(rec)
        return rec["id"]

    def handle(self, cid, block):
        length, kind = struct.unpack_from("<ii", block, 0)
        payload = block[8:]
        event = {"event": "recv", "client": cid, "kind": kind, "length": length}
        if kind == 1:
            event["request"] = struct.unpack_from("<i", payload, 0)[0] if len(payload) >= 4 else None
            with self.lock:
                records = [encode_record(r) for r in self.stored]
            reply = struct.pack("<i", len(records))
            for r in records:
                reply += struct.pack("<i", len(r)) + r
            emit(event)
            self.write(cid, frame(1, reply))
            return
        if kind in (6, 7, 8, 21):
            rec, used = decode_record(payload)
            if rec is None or used != len(payload):
                event["bad"] = payload.hex()
                emit(event)
                return
            event["record"] = public(rec)
            if kind in (6, 7):
                rec = public(rec)
                event["assigned"] = self.give_id(rec)
                emit(event)
                self.write(cid, frame(8, encode_record(rec)))
                return
            emit(event)
            return
        if kind == 10:
            count = struct.unpack_from("<i", payload, 0)[0] if len(payload) >= 4 else -1
            ids = [struct.unpack_from("<i", payload, 4 + 4 * i)[0] for i in range((len(payload) - 4) // 4)]
            event["count"] = count
            event["ids"] = ids
            with self.lock:
                self.stored = [r for r in self.stored if r.get("id") not in ids]
            emit(event)
            return
        event["payload"] = payload.hex()
        emit(event)

    def command(self, line):
        parts = line.split(None, 2)
        name = parts[0]
        if name == "store":
            rec = json.loads(line.split(None, 1)[1])
            with self.lock:
                self.stored.append(rec)
        elif name == "clear":
            with self.lock:
                self.stored = []
        elif name == "send":
            kind = int(parts[1])
            rec = json.loads(parts[2]) if len(parts) > 2 else {}
            self.broadcast(frame(kind, encode_record(rec)))
        elif name == "send10":
            ids = [int(x) for x in line.split()[1:]]
            self.broadcast(frame(10, struct.pack("<i", len(ids)) + b"".join(struct.pack("<i", i) for i in ids)))
        elif name == "send20":
            self.broadcast(frame(20, struct.pack("<i", int(parts[1]))))
        elif name == "sendraw":
            payload = bytes.fromhex(parts[2]) if len(parts) > 2 else b""
            self.broadcast(frame(int(parts[1]), payload))
        elif name == "replay":
            args = line.split()
            with open(args[1], "rb") as f:
                data = f.read()
            self.broadcast(data, int(args[2]) if len(args) > 2 else 0)
        elif name == "stored":
            with self.lock:
                emit({"event": "stored", "records": [dict(r) for r in self.stored]})
        elif name == "clients":
            with self.lock:
                emit({"event": "clients", "count": len(self.clients)})
        elif name == "drop":
            self.drop()
        elif name == "listen":
            if self.listener is None:
                self.listen()
        elif name == "quit":
            return False
        else:
            raise ValueError("unknown command " + name)
        emit({"event": "done", "command": name})
        return True


def main():
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 31000
    try:
        server = Server(port)
    except OSError as e:
        emit({"event": "error", "text": str(e)})
        return 1
    emit({"event": "listening", "port": server.port})
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        try:
            if not server.command(line):
                break
        except (ValueError, OSError, IndexError, KeyError, struct.error) as e:
            emit({"event": "error", "command": line.split()[0], "text": str(e)})
    server.drop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
