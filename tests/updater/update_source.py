#!/usr/bin/env python3
"""A loopback HTTPS update source for the updater's tests and benchmark.

One server on 127.0.0.1 (ephemeral port) answers under the real host names of the release feed
and the download host (the updater is routed here with CURLOPT_CONNECT_TO), with a certificate of
a test authority made by trustme; a second one answers the same without TLS, so that a client
that would follow a plain http address is seen to do so. What it answers is read from <folder>/routes.json at every
request, so a test changes the source by rewriting that file: a key "<host><path>" maps to
{"mode": ..., ...}:
  file      200 with the bytes of "file"; "length" states another Content-Length, "send" cuts the
            body after that many bytes and closes
  unsized   200 without a Content-Length, the first "send" bytes of "file", then close
  hold      200 with the file's length, "send" bytes, then nothing until the client goes
  drip      200 with the file's length, then one byte of it every "every" seconds until the
            client goes
  status    the HTTP status "status" with a short body
  redirect  302 to "location"
Every request is appended to <folder>/requests.jsonl as {"host", "path", "at"} before it is
answered. Prints one JSON line {"port": p, "http_port": q, "ca": path} once both accept
connections.

  update_source.py <folder>
"""
import json
import os
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import trustme

HOSTS = ["api.github.com", "github.com", "objects.githubusercontent.com", "mirror.velqa.test"]
LOCK = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        host = (self.headers.get("Host") or "").split(":")[0]
        key = host + self.path
        with LOCK:
            with open(os.path.join(FOLDER, "requests.jsonl"), "a") as log:
                log.write(json.dumps({"host": host, "path": self.path, "at": time.monotonic(),
                                      "accept": self.headers.get("Accept"),
                                      "agent": self.headers.get("User-Agent")}) + "\n")
            try:
                with open(os.path.join(FOLDER, "routes.json")) as routes:
                    route = json.load(routes).get(key)
            except FileNotFoundError:
                route = None
        if route is None:
            self.reply_status(404)
            return
        getattr(self, "serve_" + route["mode"])(route)

    def reply_status(self, status):
        body = b"not here\n"
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = True

    def body_of(self, route):
        with open(route["file"], "rb") as source:
            data = source.read()
        return data[: int(route["send"])] if "send" in route else data, len(data)

    def serve_status(self, route):
        self.reply_status(route["status"])

    def serve_redirect(self, route):
        self.send_response(302)
        self.send_header("Location", route["location"])
        self.send_header("Content-Length", "0")
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True

    def serve_file(self, route):
        data, size = self.body_of(route)
        self.send_response(200)
        self.send_header("Content-Length", str(int(route.get("length", size))))
        self.send_header("Connection", "close")
        self.end_headers()
        self.send_slices(data)
        self.close_connection = True

    def serve_unsized(self, route):
        data, _ = self.body_of(route)
        self.send_response(200)
        self.send_header("Connection", "close")
        self.end_headers()
        self.send_slices(data)
        self.close_connection = True

    def serve_hold(self, route):
        data, size = self.body_of(route)
        self.send_response(200)
        self.send_header("Content-Length", str(size))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)
        self.wfile.flush()
        # Waits for the client to close: a read returns nothing once it has gone.
        self.connection.settimeout(60)
        try:
            while self.connection.recv(1):
                pass
        except OSError:
            pass
        self.close_connection = True

    def serve_drip(self, route):
        data, size = self.body_of(route)
        self.send_response(200)
        self.send_header("Content-Length", str(size))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.flush()
        try:
            for at in range(len(data)):
                time.sleep(float(route["every"]))
                self.wfile.write(data[at : at + 1])
                self.wfile.flush()
        except OSError:
            pass
        self.close_connection = True

    def send_slices(self, data):
        view = memoryview(data)
        for at in range(0, len(view), 1 << 20):
            self.wfile.write(view[at : at + (1 << 20)])


def main():
    global FOLDER
    FOLDER = sys.argv[1]
    authority = trustme.CA()
    certificate = authority.issue_cert(*HOSTS, "127.0.0.1")
    ca_path = os.path.join(FOLDER, "ca.pem")
    authority.cert_pem.write_to_path(ca_path)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    certificate.configure_cert(context)
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.socket = context.wrap_socket(server.socket, server_side=True)
    plain = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    plain.daemon_threads = True
    threading.Thread(target=plain.serve_forever, daemon=True).start()
    print(json.dumps({"port": server.server_address[1], "http_port": plain.server_address[1], "ca": ca_path}),
          flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
