#!/usr/bin/python3
"""The loopback web site of the desktop program's browser test. Listens on
127.0.0.1 at a port of the system's choosing and writes that port, then a
port nobody listens on, to the file named by the first argument. The
download /file.zip sends its first half, then waits until /release is asked
for, so the test sees it part-way."""
import base64
import os
import socket
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

FILE_SIZE = 200000
RELEASE = threading.Event()
CREDENTIALS = "Basic " + base64.b64encode(b"quorv:open sesame").decode()


def page(title, body=""):
    return f"<!DOCTYPE html><html><head><meta charset='utf-8'><title>{title}</title></head><body>{body}</body></html>"


PAGES = {
    "/a.html": page("Page A", "<p>First page.</p><a id='b' href='/b.html'>to B</a>"),
    "/b.html": page("Page B", "<p>An apple, a banana, an Apple pie and an apple tree.</p>"),
    "/alert.html": page("Alert", "<script>alert('Hello from the page');</script>"),
    "/links.html": page("Links", "<a id='mail' href='mailto:someone@example.invalid'>mail</a> "
                        "<a id='window' target='_blank' href='/b.html'>new window</a>"),
}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body, kind="text/html; charset=utf-8", headers=()):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        path = self.path.split("?")[0]
        if path in PAGES:
            self.send(200, PAGES[path])
        elif path == "/cookie.html":
            self.send(200, page("Cookie set"), headers=[("Set-Cookie", "flavour=oat; Max-Age=3600; Path=/")])
        elif path == "/release":
            RELEASE.set()
            self.send(200, page("Released"))
        elif path == "/secret.html":
            if self.headers.get("Authorization") == CREDENTIALS:
                self.send(200, page("Signed in"))
            else:
                self.send(401, page("Sign-in needed"), headers=[("WWW-Authenticate", 'Basic realm="Quorv test"')])
        elif path == "/file.zip":
            self.send_response(200)
            self.send_header("Content-Type", "application/zip")
            self.send_header("Content-Length", str(FILE_SIZE))
            self.end_headers()
            half = FILE_SIZE // 2
            self.wfile.write(b"Z" * half)
            self.wfile.flush()
            # The rest once the test has seen the progress; never forever.
            RELEASE.wait(300)
            self.wfile.write(b"Z" * (FILE_SIZE - half))
        elif path == "/small.zip":
            self.send(200, b"S" * 100, kind="application/zip")
        else:
            self.send(404, page("Not found"))


def closed_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    with open(sys.argv[1] + ".tmp", "w") as out:
        out.write(f"{server.server_address[1]} {closed_port()}\n")
    # Renamed whole, so a reader never sees half of it.
    os.rename(sys.argv[1] + ".tmp", sys.argv[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
