#!/usr/bin/env python3
"""A content server for tests: serves one folder over HTTP on loopback, with faults scripted per path.

    content_server.py ROOT [--rules FILE] [--delay SECONDS]

Binds 127.0.0.1 on a free port and prints the port alone on the first line of standard output. Standard
library only; one thread per connection, HTTP/1.1 keep-alive.

Faults: a rule for a URL path (fnmatch pattern against the path without the leading "/", e.g.
"Main/*.ab") is an object
    {"fault": "404" | "reset" | "stall" | "corrupt" | "short" | "delay" | "endless" | "trickle",
     "times": N, "delay": S, "rate": B}
  404      answers 404 Not Found
  reset    sends the headers and half of the body, then resets the connection
  stall    sends the headers and half of the body, then sends nothing more until the server stops
  corrupt  sends the whole body with one byte changed
  short    sends a body one byte short, with a matching Content-Length
  delay    waits S seconds before answering normally
  endless  sends the headers without a length, then bytes without end until the client goes away
  trickle  sends the headers with the real length, then the body at B bytes per second (default 1)
"times" limits the rule to the first N matching GETs (absent: every GET). The first matching rule wins.

Control endpoints (never served from ROOT):
  GET  /_control/stats        {"gets": {path: count}, "sent": {path: body bytes}, "peak": n, "active": n}
  POST /_control/rules        body: {pattern: rule, ...}, replaces the rules (in the body's order)
  POST /_control/reset        forgets the counters (the peak too)
"""

import argparse
import fnmatch
import json
import os
import socket
import struct
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class State:
    def __init__(self, root, rules, delay):
        self.root = os.path.realpath(root)
        self.lock = threading.Lock()
        self.rules = []  # [(pattern, rule, used)]
        self.set_rules(rules)
        self.delay = delay
        self.gets = {}
        self.sent = {}
        self.active = 0
        self.peak = 0
        self.stopping = threading.Event()

    def set_rules(self, rules):
        with self.lock:
            self.rules = [[pattern, dict(rule), 0] for pattern, rule in rules.items()]

    def take_rule(self, path):
        with self.lock:
            for entry in self.rules:
                pattern, rule, used = entry
                if not fnmatch.fnmatchcase(path, pattern):
                    continue
                times = rule.get("times")
                if times is not None and used >= int(times):
                    continue
                entry[2] = used + 1
                return rule
        return None

    def begin(self, path):
        with self.lock:
            self.gets[path] = self.gets.get(path, 0) + 1
            self.active += 1
            self.peak = max(self.peak, self.active)

    def count_sent(self, path, n):
        with self.lock:
            self.sent[path] = self.sent.get(path, 0) + n

    def end(self):
        with self.lock:
            self.active -= 1

    def stats(self):
        with self.lock:
            return {"gets": dict(self.gets), "sent": dict(self.sent), "peak": self.peak, "active": self.active}

    def reset(self):
        with self.lock:
            self.gets = {}
            self.sent = {}
            self.peak = self.active


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True  # headers and body go out as two writes
    server_version = "KavraContentServer/1"

    def log_message(self, format, *args):  # quiet: tests read the counters instead
        pass

    @property
    def state(self):
        return self.server.state

    def send_bytes(self, code, body, content_type="application/octet-stream"):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if self.path == "/_control/rules":
            try:
                rules = json.loads(body.decode("utf-8") or "{}")
            except ValueError as error:
                return self.send_bytes(400, str(error).encode(), "text/plain")
            self.state.set_rules(rules)
            return self.send_bytes(200, b"{}", "application/json")
        if self.path == "/_control/reset":
            self.state.reset()
            return self.send_bytes(200, b"{}", "application/json")
        self.send_bytes(404, b"no such control", "text/plain")

    def do_GET(self):
        if self.path == "/_control/stats":
            return self.send_bytes(200, json.dumps(self.state.stats()).encode(), "application/json")
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path).lstrip("/")
        self.state.begin(path)
        try:
            self.serve(path)
        finally:
            self.state.end()

    def serve(self, path):
        if self.state.delay > 0:
            time.sleep(self.state.delay)
        rule = self.state.take_rule(path) or {}
        fault = rule.get("fault")
        if fault == "delay":
            time.sleep(float(rule.get("delay", 1)))
        if fault == "404":
            return self.send_bytes(404, b"not found", "text/plain")
        full = os.path.realpath(os.path.join(self.state.root, path))
        if not full.startswith(self.state.root + os.sep) or not os.path.isfile(full):
            return self.send_bytes(404, b"not found", "text/plain")
        with open(full, "rb") as f:
            body = f.read()
        if fault == "corrupt" and body:
            body = body[:-1] + bytes([body[-1] ^ 0x5A])
        if fault == "short" and body:
            body = body[:-1]
        if fault == "endless":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            chunk = b"\0" * 65536
            self.close_connection = True
            try:
                while not self.state.stopping.is_set():
                    self.wfile.write(chunk)
                    self.state.count_sent(path, len(chunk))
            except OSError:  # the client gave up
                pass
            return
        if fault == "trickle":
            rate = max(1, int(rule.get("rate", 1)))
            chunk = max(1, rate // 10)
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.close_connection = True
            try:
                for start in range(0, len(body), chunk):
                    self.wfile.write(body[start:start + chunk])
                    self.wfile.flush()
                    self.state.count_sent(path, min(chunk, len(body) - start))
                    if self.state.stopping.wait(chunk / rate):
                        break
            except OSError:
                pass
            return
        if fault in ("reset", "stall"):
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            if fault == "stall":
                self.state.stopping.wait()
            # An abortive close: the peer sees a reset, not a clean end.
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.close_connection = True
            return
        self.send_bytes(200, body)


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("root")
    parser.add_argument("--rules", help="JSON file of rules")
    parser.add_argument("--delay", type=float, default=0, help="seconds before every answer")
    args = parser.parse_args()
    rules = {}
    if args.rules:
        with open(args.rules, encoding="utf-8") as f:
            rules = json.load(f)
    server = Server(("127.0.0.1", 0), Handler)
    server.state = State(args.root, rules, args.delay)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever(poll_interval=0.05)
    except KeyboardInterrupt:
        pass
    finally:
        server.state.stopping.set()
        server.server_close()


if __name__ == "__main__":
    main()
