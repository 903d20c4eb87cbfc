#!/usr/bin/python3
"""The loopback web site of the desktop program's scan test. Listens on
127.0.0.1 at a port of the system's choosing and writes that port (twice,
as the browser test's server does) to the file named by the first argument.
Two small sites, /first/ and /second/, each of a start page linking to
eight pages and a gate page; a gate page answers only once its site is
released (/release/first, /release/second), so the test sees a scan still
running for as long as it needs."""
import os
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PAGES_PER_SITE = 8
GATES = {"first": threading.Event(), "second": threading.Event()}


def page(title, body=""):
    return f"<!DOCTYPE html><html><head><meta charset='utf-8'><title>{title}</title></head><body>{body}</body></html>"


def start_page(site):
    links = "".join(f"<li><a href='/{site}/page{n}.html'>Page {n}</a></li>" for n in range(1, PAGES_PER_SITE + 1))
    return page(f"The {site} site", f"<h1>The {site} site</h1><ul>{links}<li><a href='/{site}/gate.html'>Gate</a></li></ul>")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body):
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        parts = self.path.split("?")[0].strip("/").split("/")
        site = parts[0] if parts else ""
        if len(parts) == 2 and parts[0] == "release" and parts[1] in GATES:
            GATES[parts[1]].set()
            self.send(200, page("Released"))
        elif site in GATES and len(parts) == 1:
            self.send(200, start_page(site))
        elif site in GATES and len(parts) == 2 and parts[1] == "gate.html":
            # Held until the test releases the site; never forever.
            GATES[site].wait(300)
            self.send(200, page("Gate", f"<a href='/{site}/'>Back</a>"))
        elif site in GATES and len(parts) == 2 and parts[1].startswith("page"):
            self.send(200, page(parts[1], f"<p>A page of the {site} site.</p><a href='/{site}/'>Home</a>"))
        else:
            self.send(404, page("Not found"))


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    port = server.server_address[1]
    with open(sys.argv[1] + ".tmp", "w") as out:
        out.write(f"{port} {port}\n")
    # Renamed whole, so a reader never sees half of it.
    os.rename(sys.argv[1] + ".tmp", sys.argv[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
