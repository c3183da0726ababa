#!/usr/bin/env python3
"""A loopback HTTPS front of a real S3-compatible store, for velqa's upload tests.

It starts s3rver (the npm package, given as argv[2]) on a free loopback port with the bucket "b",
then answers HTTPS under the host names s3.test and *.s3.test (the client is routed here with
CURLOPT_CONNECT_TO, so Host, SNI and the signed host stay the real ones). Every PUT is checked
from the bytes received with code independent of velqa: the body's SHA-256 against
x-amz-content-sha256 and the Authorization header against botocore's S3 SigV4 signer with the
credentials below. A request that passes is handed on to s3rver (which stores it without checking
signatures); one that fails is answered 403 with the code SignatureDoesNotMatch.

Control (any host, path prefix /__): POST /__mode {"mode": "ok" | "redirect"}, GET /__log.
Prints one JSON line {"port": p, "ca": path, "store_port": q} once it accepts connections.
"""
import hashlib
import http.client
import json
import os
import socket
import ssl
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import trustme
from botocore.auth import S3SigV4Auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials

ACCESS_KEY = "AKIDUPLOADTEST"
SECRET_KEY = "s3cr3t"
BUCKET = "b"
DOMAIN = "s3.test"

LOCK = threading.Lock()
STATE = {"mode": "ok", "log": [], "store_port": 0}


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def expected_authorization(method, host, path, headers, auth):
    signed = auth.split("SignedHeaders=")[1].split(",")[0].split(";")
    scope = auth.split("Credential=")[1].split(",")[0].split("/")
    region = scope[2]
    request = AWSRequest(method=method, url="https://" + host + path, headers={n: headers.get(n) for n in signed})
    signer = S3SigV4Auth(Credentials(ACCESS_KEY, SECRET_KEY), "s3", region)
    request.context["timestamp"] = headers.get("x-amz-date")
    canonical = signer.canonical_request(request)
    signature = signer.signature(signer.string_to_sign(request, canonical), request)
    return "AWS4-HMAC-SHA256 Credential=%s/%s, SignedHeaders=%s, Signature=%s" % (
        ACCESS_KEY, "/".join(scope[1:]), ";".join(signed), signature)


def error_body(code):
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Error><Code>%s</Code><Message>test</Message></Error>"
            % code).encode()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def read_body(self):
        return self.rfile.read(int(self.headers.get("Content-Length") or 0))

    def do_GET(self):
        if self.path == "/__log":
            with LOCK:
                self.reply(200, json.dumps(STATE["log"]).encode())
            return
        self.reply(404, error_body("NoSuchKey"))

    def do_POST(self):
        body = self.read_body()
        if self.path == "/__mode":
            with LOCK:
                STATE["mode"] = json.loads(body)["mode"]
            self.reply(200)
            return
        self.reply(404)

    def do_PUT(self):
        body = self.read_body()
        host = self.headers.get("Host") or ""
        headers = {name.lower(): value for name, value in self.headers.items()}
        auth = headers.get("authorization", "")
        entry = {"host": host, "path": self.path, "headers": headers, "sha_ok": False, "signature_ok": False}
        try:
            entry["sha_ok"] = headers.get("x-amz-content-sha256") == hashlib.sha256(body).hexdigest()
            entry["expected_authorization"] = expected_authorization("PUT", host, self.path, headers, auth)
            entry["signature_ok"] = auth == entry["expected_authorization"]
        except Exception as error:  # a malformed header is a failed check, not a crash
            entry["error"] = repr(error)
        with LOCK:
            STATE["log"].append(entry)
            mode = STATE["mode"]
        if mode == "redirect":
            self.reply(301, error_body("PermanentRedirect"), [("Location", "https://elsewhere.s3.test" + self.path)])
            return
        if not (entry["sha_ok"] and entry["signature_ok"]):
            self.reply(403, error_body("SignatureDoesNotMatch"), [("Content-Type", "application/xml")])
            return
        path = self.path
        bucket_host = host.split(":")[0]
        if bucket_host.endswith("." + DOMAIN):
            path = "/" + bucket_host[: -len(DOMAIN) - 1] + path
        store = http.client.HTTPConnection("127.0.0.1", STATE["store_port"], timeout=30)
        store.request("PUT", path, body=body, headers={"Content-Type": headers.get("content-type", ""),
                                                        "Content-Length": str(len(body))})
        answer = store.getresponse()
        answer_body = answer.read()
        self.reply(answer.status, answer_body, [("ETag", answer.getheader("ETag") or "")])


class QuietServer(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass


def start_store(s3rver_dir, data_dir):
    port = free_port()
    store = subprocess.Popen(["node", os.path.join(s3rver_dir, "bin", "s3rver.js"), "-d", data_dir, "-a",
                              "127.0.0.1", "-p", str(port), "--configure-bucket", BUCKET, "--silent"],
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return store, port
        except OSError:
            if store.poll() is not None:
                break
            time.sleep(0.05)
    store.kill()
    sys.exit("s3rver did not start")


def main():
    workdir, s3rver_dir = sys.argv[1], sys.argv[2]
    store, STATE["store_port"] = start_store(s3rver_dir, os.path.join(workdir, "store"))
    ca = trustme.CA()
    cert = ca.issue_cert(DOMAIN, "*." + DOMAIN, "127.0.0.1")
    ca_path = os.path.join(workdir, "front-ca.pem")
    ca.cert_pem.write_to_path(ca_path)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    cert.configure_cert(context)
    server = QuietServer(("127.0.0.1", 0), Handler)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(json.dumps({"port": server.server_address[1], "ca": ca_path, "store_port": STATE["store_port"]}),
          flush=True)

    def end():
        sys.stdin.read()
        store.kill()
        os._exit(0)

    # The test owns the process: it ends (with the store) when the test closes our standard input.
    threading.Thread(target=end, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
