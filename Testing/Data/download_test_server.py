#!/usr/bin/env python3
"""HTTP (and optionally HTTPS) server for the download tests.

Listens on 127.0.0.1 on ephemeral ports and prints "PORT <http> <https>" (0 for
no HTTPS) on its first line. It stops when its standard input closes, or after
a time limit. Paths:
  /bytes/N          N bytes (byte i = i % 251) with Content-Length
  /nolength/N       the same without Content-Length (connection closed at the end)
  /status/CODE      that status with reason text "Reason CODE" and a short body
  /redirect/PATH    302 to /PATH
  /redirectto/URL   302 to URL, given percent-encoded (any scheme)
  /loop             302 to /loop, forever
  /drip/N/MS        N bytes with Content-Length, 1 KiB every MS milliseconds
  /echo             the request's headers and body, as lines "name: value", a blank line, the body
                    (a GET: the line "method: GET", then the headers)
  /file/NAME        the file NAME from the folder given with --files
  /stall            nothing at all: the connection stays open and silent until the client closes it
  /stallafter/CODE  that status with Content-Length 1000, then silence as for /stall
  /lengthwrong/D/N  Content-Length D, then N bytes of /bytes/N and the connection closed
  /lengthstall/D/N  Content-Length D, then N bytes of /bytes/N and silence as for /stall
  /filestall/NAME/N the file NAME with its whole length as Content-Length, its first N bytes, then
                    silence until /release/NAME is asked for, then the rest
  /release/NAME     lets every held /filestall/NAME go on
  /hits             the number of requests served so far (those of /hits excluded)
"""
import argparse
import http.server
import os
import ssl
import sys
import threading
import time
import urllib.parse

hits = 0
hits_lock = threading.Lock()
files_dir = None
releases = {}
releases_lock = threading.Lock()


def release_event(name):
    with releases_lock:
        return releases.setdefault(name, threading.Event())


def body_bytes(n):
    pattern = bytes(i % 251 for i in range(251))
    reps = n // 251 + 1
    return (pattern * reps)[:n]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def count(self):
        global hits
        with hits_lock:
            hits += 1

    def send_body(self, status, body, reason=None, length=True, extra=()):
        self.send_response(status, reason)
        for name, value in extra:
            self.send_header(name, value)
        if length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        if not length:
            self.close_connection = True

    def do_GET(self):
        # The query is ignored.
        parts = self.path.split("?")[0].strip("/").split("/")
        kind = parts[0]
        if kind != "hits":
            self.count()
        if kind == "bytes":
            self.send_body(200, body_bytes(int(parts[1])))
        elif kind == "nolength":
            self.send_body(200, body_bytes(int(parts[1])), length=False)
        elif kind == "status":
            code = int(parts[1])
            self.send_body(code, b"status body", reason="Reason %d" % code)
        elif kind == "redirect":
            self.send_body(302, b"", extra=[("Location", "/" + "/".join(parts[1:]))])
        elif kind == "redirectto":
            target = urllib.parse.unquote(self.path.split("/redirectto/", 1)[1])
            self.send_body(302, b"", extra=[("Location", target)])
        elif kind == "loop":
            self.send_body(302, b"", extra=[("Location", "/loop")])
        elif kind == "drip":
            n, ms = int(parts[1]), int(parts[2])
            self.send_response(200)
            self.send_header("Content-Length", str(n))
            self.end_headers()
            data = body_bytes(n)
            try:
                for offset in range(0, n, 1024):
                    self.wfile.write(data[offset:offset + 1024])
                    self.wfile.flush()
                    time.sleep(ms / 1000.0)
            except (BrokenPipeError, ConnectionResetError):
                pass
            self.close_connection = True
        elif kind == "file" and files_dir is not None:
            path = os.path.join(files_dir, os.path.basename(parts[1]))
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    self.send_body(200, f.read())
            else:
                self.send_body(404, b"no such file", reason="Not Found")
        elif kind == "filestall" and files_dir is not None:
            path = os.path.join(files_dir, os.path.basename(parts[1]))
            with open(path, "rb") as f:
                data = f.read()
            first = min(int(parts[2]), len(data))
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            try:
                self.wfile.write(data[:first])
                self.wfile.flush()
                release_event(parts[1]).wait(60.0)
                self.wfile.write(data[first:])
                self.wfile.flush()
            except (BrokenPipeError, ConnectionResetError):
                pass
            self.close_connection = True
        elif kind == "release":
            release_event(parts[1]).set()
            self.send_body(200, b"released")
        elif kind == "echo":
            lines = "".join("%s: %s\n" % (k, v) for k, v in self.headers.items())
            self.send_body(200, ("method: GET\n" + lines).encode())
        elif kind == "stall":
            self.hold_silently()
        elif kind == "stallafter":
            code = int(parts[1])
            self.send_response(code, "Reason %d" % code)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.flush()
            self.hold_silently()
        elif kind in ("lengthwrong", "lengthstall"):
            self.send_response(200)
            self.send_header("Content-Length", parts[1])
            self.end_headers()
            try:
                self.wfile.write(body_bytes(int(parts[2])))
                self.wfile.flush()
            except (BrokenPipeError, ConnectionResetError):
                pass
            if kind == "lengthstall":
                self.hold_silently()
            self.close_connection = True
        elif kind == "hits":
            with hits_lock:
                served = hits
            self.send_body(200, str(served).encode())
        else:
            self.send_body(404, b"unknown", reason="Not Found")

    def hold_silently(self):
        # Until the client goes away (or the server ends).
        try:
            while self.rfile.read(1):
                pass
        except (OSError, ValueError):
            pass
        self.close_connection = True

    def do_POST(self):
        self.count()
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length > 0 else b""
        lines = "".join("%s: %s\n" % (k, v) for k, v in self.headers.items())
        self.send_body(200, lines.encode() + b"\n" + body)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Clients that stop a transfer on purpose reset their connection.
        pass


def main():
    global files_dir
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--files")
    parser.add_argument("--limit", type=float, default=600.0)
    args = parser.parse_args()
    files_dir = args.files

    plain = Server(("127.0.0.1", 0), Handler)
    servers = [plain]
    https_port = 0
    if args.cert:
        secure = Server(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        secure.socket = context.wrap_socket(secure.socket, server_side=True)
        servers.append(secure)
        https_port = secure.server_address[1]
    # A short poll: shutdown() waits for the loop's next look, and each test
    # waits for its server to end.
    for server in servers:
        threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.02}, daemon=True).start()
    print("PORT %d %d" % (plain.server_address[1], https_port), flush=True)

    # Ends when the test closes our standard input, or at the time limit.
    done = threading.Event()

    def watch_stdin():
        try:
            sys.stdin.read()
        finally:
            done.set()

    threading.Thread(target=watch_stdin, daemon=True).start()
    done.wait(args.limit)
    for server in servers:
        server.shutdown()


if __name__ == "__main__":
    main()
