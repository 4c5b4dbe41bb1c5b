#!/usr/bin/env python3
"""Stand-in for the maker's notification service, for tests and for trying the notification panel.

Answers GET <base>/listNotifications?startTime=..&endTime=..&productId=.. with the JSON in --answer (read again
at every request, so it can be edited while a plug-in runs), and can misbehave on request: another status, a
delay, a stall mid-body, a trickle, a huge body or a chain of redirects. Listens on 127.0.0.1 only.

    tools/notification-service.py --answer notifications.json --port 8765
    cmake -B build -DHUSH_NOTIFICATION_SERVICE_URL=http://127.0.0.1:8765

Every request is appended to --log as one JSON line (path, query parameters, method, body length).
A request may also override the misbehaviours for itself with query parameters of the same names (status, delay,
stall, trickle, huge, no-length, redirects, redirect-to, redirect-status, location-first), so that one running
stand-in serves a whole table of cases.
"""

import argparse
import json
import os
import socketserver
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

EXAMPLE_ANSWER = [
    {
        "id": "welcome-1",
        "publicationTime": 0,
        "productId": "hush-swaymachine",
        "title": "Welcome to the notification panel",
        "body": "This text comes from the local stand-in service.",
        "url": "",
        "metaJson": "{}",
        "imageBase64": "",
    }
]


def parse_arguments():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: any free one)")
    p.add_argument("--port-file", help="write the port here once listening")
    p.add_argument("--base", default="", help="path before /listNotifications, e.g. /api/v1")
    p.add_argument("--answer", help="file whose bytes are the answer body (default: one example notification)")
    p.add_argument("--status", type=int, default=200, help="HTTP status of the answer")
    p.add_argument("--delay", type=float, default=0.0, help="seconds to wait before answering")
    p.add_argument("--stall", action="store_true",
                   help="announce the full length, send half of the body, then hold the connection open")
    p.add_argument("--trickle", type=float, default=0.0,
                   help="send the body one byte at a time, this many seconds apart")
    p.add_argument("--huge", type=int, default=0, help="answer with a body of this many bytes instead")
    p.add_argument("--no-length", action="store_true", help="send no Content-Length (close to end the body)")
    p.add_argument("--redirects", type=int, default=0, help="redirect this many times before answering")
    p.add_argument("--redirect-to", default="",
                   help="answer the list path with a redirect whose Location is exactly this text")
    p.add_argument("--redirect-status", type=int, default=302, help="status of the redirects (301, 302, 307...)")
    p.add_argument("--location-first", action="store_true",
                   help="send a redirect's Location as the first header line, before Server and Date")
    p.add_argument("--log", help="append one JSON line per request to this file")
    return p.parse_args()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    options = None
    log_lock = threading.Lock()

    def log_message(self, fmt, *args):  # keep test output quiet
        pass

    def record(self, parsed, body_length):
        if not self.options.log:
            return
        entry = {
            "method": self.command,
            "path": parsed.path,
            "query": parsed.query,
            "params": urllib.parse.parse_qs(parsed.query, keep_blank_values=True),
            "bodyLength": body_length,
        }
        with self.log_lock, open(self.options.log, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")

    def options_for(self, query):
        o = argparse.Namespace(**vars(self.options))
        for name, values in urllib.parse.parse_qs(query, keep_blank_values=True).items():
            key = name.replace("-", "_")
            if key in ("status", "huge", "redirects", "redirect_status"):
                setattr(o, key, int(values[0]))
            elif key in ("delay", "trickle"):
                setattr(o, key, float(values[0]))
            elif key in ("stall", "no_length", "location_first"):
                setattr(o, key, True)
            elif key == "redirect_to":
                o.redirect_to = values[0]
        return o

    def answer_body(self, o):
        if o.huge > 0:
            item = b'{"id":"x","title":"padding"},'
            body = b"[" + item * (o.huge // len(item) + 1)
            return body[: o.huge - 1] + b"]"
        if o.answer:
            with open(o.answer, "rb") as f:
                return f.read()
        return json.dumps(EXAMPLE_ANSWER).encode("utf-8")

    def send_body(self, body, o):
        self.send_response(o.status)
        self.send_header("Content-Type", "application/json")
        if o.no_length:
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()

        if o.stall:
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            time.sleep(3600)
            return
        if o.trickle > 0:
            for i in range(len(body)):
                self.wfile.write(body[i:i + 1])
                self.wfile.flush()
                time.sleep(o.trickle)
            return
        self.wfile.write(body)

    def redirect(self, target, query, o):
        if o.location_first:
            # As some servers do: a client that skips the line after the status line loses the Location.
            self.send_response_only(o.redirect_status)
        else:
            self.send_response(o.redirect_status)
        self.send_header("Location", target + ("?" + query if query else ""))
        self.send_header("Content-Length", "0")
        self.end_headers()

    def send_plain(self, status, body):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.handle_request(0)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        self.rfile.read(length)
        self.handle_request(length)

    def handle_request(self, body_length):
        parsed = urllib.parse.urlsplit(self.path)
        o = self.options_for(parsed.query)
        self.record(parsed, body_length)

        try:
            # --redirects N: the list path sends the client through /redirect/N-1 .. /redirect/0, which answers.
            if parsed.path.startswith("/redirect/"):
                try:
                    left = int(parsed.path.split("/")[2])
                except ValueError:
                    self.send_plain(404, b'{"error":"not found"}')
                    return
                if left > 0:
                    self.redirect(f"/redirect/{left - 1}", parsed.query, o)
                    return
            elif parsed.path != o.base + "/listNotifications":
                self.send_plain(404, b'{"error":"not found"}')
                return
            elif o.redirect_to:
                self.redirect(o.redirect_to, "", o)
                return
            elif o.redirects > 0:
                self.redirect(f"/redirect/{o.redirects - 1}", parsed.query, o)
                return

            if o.delay > 0:
                time.sleep(o.delay)
            self.send_body(self.answer_body(o), o)
        except (BrokenPipeError, ConnectionResetError):
            pass


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def server_bind(self):
        # HTTPServer.server_bind asks DNS for the host's full name, which can hang on a machine without DNS.
        socketserver.TCPServer.server_bind(self)
        self.server_name = "127.0.0.1"
        self.server_port = self.server_address[1]


def main():
    options = parse_arguments()
    Handler.options = options
    server = Server(("127.0.0.1", options.port), Handler)
    port = server.server_address[1]
    if options.port_file:
        with open(options.port_file + ".part", "w", encoding="utf-8") as f:
            f.write(str(port))
        os.replace(options.port_file + ".part", options.port_file)
    print(f"notification service stand-in on http://127.0.0.1:{port}{options.base}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
