#!/usr/bin/env python3
"""Local HTTPS stand-ins of the translation services, for velqa's tests and benchmarks.

One server on 127.0.0.1 (ephemeral port) answers under every vendor's real host name (the client
is routed here with CURLOPT_CONNECT_TO, so Host, SNI and the signed host stay real). Each request is
verified from the bytes received, with code independent of velqa: botocore's SigV4 for Amazon, a
recomputation for Tencent TC3, Volcengine and Youdao, MD5 for Baidu, and the headers, form order
and JSON bodies of each protocol. A request that fails verification is answered 401 and logged.

Control (host 127.0.0.1): POST /__mode {"vendor": v, "mode": m, "hold": s, "latency": s, "models": [ids]},
GET /__log, GET /__inflight, POST /__reset. Modes: ok, 401, 403, 429, quota, 500, malformed, redirect, hold, short_once,
rate429, json400, echo, unchanged (the source as it came); "table" {source: translation} answers those texts so.

Prints one JSON line {"port": p, "ca": path} once it accepts connections.
"""
import base64
import datetime
import hashlib
import hmac
import json
import os
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import trustme
from botocore.auth import SigV4Auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials

CREDS = {
    "google": "g-key+/=",
    "deepl": "deepl-key:fx",
    "amazon": ("AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY"),
    "azure": "azure-key",
    "baidu": ("2015063000000001", "12345678"),
    "tencent": ("AKIDtc3example", "tc3-secret-key"),
    "volcengine": ("AKvolcexample", "volc-secret-key"),
    "youdao": ("yd-app", "yd-secret"),
    "llm": "sk-test",
}

HOSTS = {
    "translation.googleapis.com": "google",
    "api-free.deepl.com": "deepl",
    "api.deepl.com": "deepl",
    "api.cognitive.microsofttranslator.com": "azure",
    "fanyi-api.baidu.com": "baidu",
    "tmt.tencentcloudapi.com": "tencent",
    "translate.volcengineapi.com": "volcengine",
    "openapi.youdao.com": "youdao",
    "api.deepseek.com": "llm",
    "llm.test": "llm",
}

LOCK = threading.Lock()
STATE = {"modes": {}, "log": [], "in_flight": 0, "short_done": False}


def translate_text(text):
    return "你好，世界" if text == "Hello world" else "<" + text + ">"


class Rejected(Exception):
    pass


def expect(condition, reason):
    if not condition:
        raise Rejected(reason)


def hmac256(key, msg):
    return hmac.new(key, msg.encode("utf-8") if isinstance(msg, str) else msg, hashlib.sha256).digest()


def sha256_hex(data):
    return hashlib.sha256(data).hexdigest()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    # ---- plumbing -------------------------------------------------------------------------
    def reply(self, status, body=b"", content_type="application/json", reason=None):
        if isinstance(body, (dict, list)):
            body = json.dumps(body, ensure_ascii=False).encode("utf-8")
        elif isinstance(body, str):
            body = body.encode("utf-8")
        self.settle()
        self.send_response(status, reason)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def settle(self):
        # The entry is logged before its reply is written: a client that has its answer and asks
        # for the log at once must find the request there.
        entry = getattr(self, "entry", None)
        if entry is None:
            return
        self.entry = None
        with LOCK:
            STATE["in_flight"] -= 1
            entry["t_end"] = time.monotonic()
            STATE["log"].append(entry)

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")

    def handle_any(self, method):
        self.entry = None
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        host = (self.headers.get("Host") or "").split(":")[0]
        if host in ("127.0.0.1", "localhost") and not self.path.startswith("/v1/"):
            return self.control(method, body)
        vendor = "amazon" if host.startswith("translate.") and "amazonaws" in host else HOSTS.get(host, "llm")
        with LOCK:
            STATE["in_flight"] += 1
            entry = {"vendor": vendor, "method": method, "path": self.path, "host": host,
                     "headers": [[k, v] for k, v in self.headers.items()],
                     "body": body.decode("utf-8", "replace"), "t_start": time.monotonic(),
                     "in_flight": STATE["in_flight"], "verified": True, "reason": ""}
            self.entry = entry
            mode = dict(STATE["modes"].get(vendor, {"mode": "ok"}))
        try:
            if mode.get("latency"):
                time.sleep(mode["latency"])
            if mode.get("mode") == "hold":
                time.sleep(mode.get("hold", 30))
            try:
                texts = getattr(self, "verify_" + vendor)(method, body)
            except Exception as e:  # a malformed request is a rejected one
                entry["verified"] = False
                entry["reason"] = str(e)
                return self.reply(401, {"rejected": str(e)}, reason="Unauthorized")
            entry["texts"] = texts
            self.answer(vendor, mode, texts, entry)
        finally:
            self.settle()

    def control(self, method, body):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/__redirect":
            query = dict(urllib.parse.parse_qsl(url.query))
            self.send_response(int(query.get("status", "302")))
            self.send_header("Location", query["to"])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return None
        if url.path == "/__echo":
            return self.reply(200, {"method": method, "headers": [[k, v] for k, v in self.headers.items()],
                                    "body": body.decode("utf-8", "replace")})
        with LOCK:
            if self.path == "/__mode":
                spec = json.loads(body)
                STATE["modes"][spec["vendor"]] = spec
                STATE["short_done"] = False
                return self.reply(200, {"ok": True})
            if self.path == "/__reset":
                STATE["modes"].clear()
                STATE["log"].clear()
                STATE["short_done"] = False
                return self.reply(200, {"ok": True})
            if self.path == "/__inflight":
                return self.reply(200, {"in_flight": STATE["in_flight"]})
            if self.path == "/__log":
                return self.reply(200, STATE["log"])
        return self.reply(404, {"error": "unknown control"})

    def header(self, name):
        return self.headers.get(name)

    def no_client_headers(self):
        # velqa's client sends only what each protocol asks for: no Accept of its own. (Other
        # clients, such as the openai package checking our reply shape, send theirs.)
        if (self.header("User-Agent") or "").startswith("velqa-http/"):
            expect(self.header("Accept") is None, "unexpected Accept header")

    # ---- verification, one per vendor ------------------------------------------------------
    def verify_google(self, method, body):
        self.no_client_headers()
        url = urllib.parse.urlsplit(self.path)
        expect(method == "POST" and url.path == "/language/translate/v2", "path")
        expect(urllib.parse.parse_qs(url.query) == {"key": [CREDS["google"]]}, "key")
        expect(self.header("Content-Type") == "application/json; charset=utf-8", "content type")
        expect(self.header("Authorization") is None, "authorization")
        data = json.loads(body)
        expect(data.get("format") == "text" and "target" in data, "body members")
        q = data["q"]
        return q if isinstance(q, list) else [q]

    def verify_deepl(self, method, body):
        self.no_client_headers()
        expect(method == "POST" and self.path == "/v2/translate", "path")
        expect(self.header("Authorization") == "DeepL-Auth-Key " + CREDS["deepl"], "key")
        expect(self.header("Content-Type") == "application/x-www-form-urlencoded", "content type")
        pairs = urllib.parse.parse_qsl(body.decode("ascii"), keep_blank_values=True, strict_parsing=True)
        names = [k for k, _ in pairs]
        texts = [v for k, v in pairs if k == "text"]
        tail = names[len(texts):]
        expect(names[:len(texts)] == ["text"] * len(texts) and texts, "text fields first")
        expect(tail[:3] == ["target_lang", "split_sentences", "preserve_formatting"], "form order")
        expect(tail[3:] in ([], ["source_lang"]), "source_lang last")
        source = dict(pairs).get("source_lang", "")
        expect("-" not in source, "source_lang carries a regional variant")
        return texts

    def verify_amazon(self, method, body):
        self.no_client_headers()
        access_key, secret = CREDS["amazon"]
        auth = self.header("Authorization") or ""
        expect(auth.startswith("AWS4-HMAC-SHA256 Credential=" + access_key + "/"), "credential")
        signed = auth.split("SignedHeaders=")[1].split(",")[0].split(";")
        region = auth.split("Credential=")[1].split("/")[2]
        request = AWSRequest(method=method, url="https://" + self.header("Host") + self.path, data=body,
                             headers={name: self.header(name) for name in signed})
        signer = SigV4Auth(Credentials(access_key, secret), "translate", region)
        request.context["timestamp"] = self.header("X-Amz-Date")
        canonical = signer.canonical_request(request)
        signature = signer.signature(signer.string_to_sign(request, canonical), request)
        expect(auth.endswith("Signature=" + signature), "SigV4 signature")
        expect(self.header("X-Amz-Target") == "AWSShineFrontendService_20170701.TranslateText", "target")
        return [json.loads(body)["Text"]]

    def verify_azure(self, method, body):
        self.no_client_headers()
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qsl(url.query)
        expect(method == "POST" and url.path == "/translate", "path")
        expect(query[0] == ("api-version", "3.0") and query[1][0] == "to", "query")
        expect(self.header("Ocp-Apim-Subscription-Key") == CREDS["azure"], "key")
        trace = self.header("X-ClientTraceId") or ""
        expect(len(trace) == 36 and trace == trace.lower(), "trace id")
        items = json.loads(body)
        expect(all(list(item) == ["Text"] for item in items), "body shape")
        return [item["Text"] for item in items]

    def verify_baidu(self, method, body):
        self.no_client_headers()
        appid, key = CREDS["baidu"]
        expect(method == "POST" and self.path == "/ait/api/aiTextTranslate", "path")
        expect(self.header("Content-Type") == "application/json", "content type")
        data = json.loads(body)
        expect(100000 <= data["salt"] <= 999999, "salt range")
        digest = hashlib.md5((appid + data["q"] + str(data["salt"]) + key).encode("utf-8")).hexdigest()
        expect(data["appid"] == appid and data["sign"] == digest, "MD5 signature")
        return data["q"].split("\n")

    def verify_tencent(self, method, body):
        self.no_client_headers()
        secret_id, secret_key = CREDS["tencent"]
        expect(method == "POST" and self.path == "/", "path")
        timestamp = int(self.header("X-TC-Timestamp"))
        date = datetime.datetime.utcfromtimestamp(timestamp).strftime("%Y-%m-%d")
        canonical = "\n".join(["POST", "/", "", "content-type:application/json; charset=utf-8\nhost:"
                               + self.header("Host") + "\nx-tc-action:texttranslate\n",
                               "content-type;host;x-tc-action", sha256_hex(body)])
        scope = date + "/tmt/tc3_request"
        to_sign = "\n".join(["TC3-HMAC-SHA256", str(timestamp), scope, sha256_hex(canonical.encode())])
        k = hmac256(hmac256(hmac256(("TC3" + secret_key).encode(), date), "tmt"), "tc3_request")
        signature = hmac.new(k, to_sign.encode(), hashlib.sha256).hexdigest()
        expected = ("TC3-HMAC-SHA256 Credential=" + secret_id + "/" + scope
                    + ", SignedHeaders=content-type;host;x-tc-action, Signature=" + signature)
        expect(self.header("Authorization") == expected, "TC3 signature")
        expect((self.header("X-TC-Action"), self.header("X-TC-Version"), self.header("X-TC-Region"))
               == ("TextTranslate", "2018-03-21", "ap-guangzhou"), "TC headers")
        return [json.loads(body)["SourceText"]]

    def verify_volcengine(self, method, body):
        self.no_client_headers()
        access_key, secret = CREDS["volcengine"]
        url = urllib.parse.urlsplit(self.path)
        expect(method == "POST" and url.path == "/" and url.query == "Action=TranslateText&Version=2020-06-01",
               "path")
        x_date = self.header("X-Date")
        payload = sha256_hex(body)
        expect(self.header("X-Content-Sha256") == payload, "payload hash")
        canonical = "\n".join(["POST", "/", url.query, "content-type:application/json\nhost:" + self.header("Host")
                               + "\nx-content-sha256:" + payload + "\nx-date:" + x_date + "\n",
                               "content-type;host;x-content-sha256;x-date", payload])
        scope = x_date[:8] + "/cn-north-1/translate/request"
        to_sign = "\n".join(["HMAC-SHA256", x_date, scope, sha256_hex(canonical.encode())])
        k = hmac256(hmac256(hmac256(hmac256(secret.encode(), x_date[:8]), "cn-north-1"), "translate"), "request")
        signature = hmac.new(k, to_sign.encode(), hashlib.sha256).hexdigest()
        expected = ("HMAC-SHA256 Credential=" + access_key + "/" + scope
                    + ", SignedHeaders=content-type;host;x-content-sha256;x-date, Signature=" + signature)
        expect(self.header("Authorization") == expected, "Volcengine signature")
        return json.loads(body)["TextList"]

    def verify_youdao(self, method, body):
        self.no_client_headers()
        app_key, secret = CREDS["youdao"]
        expect(method == "POST" and self.path == "/api", "path")
        expect(self.header("Content-Type") == "application/x-www-form-urlencoded; charset=UTF-8", "content type")
        pairs = urllib.parse.parse_qsl(body.decode("ascii"), keep_blank_values=True)
        expect([k for k, _ in pairs] == ["q", "from", "to", "appKey", "salt", "sign", "signType", "curtime"],
               "form order")
        form = dict(pairs)
        q = form["q"]
        units = q.encode("utf-16-le")
        n = len(units) // 2
        short = q if n <= 20 else (units[:20].decode("utf-16-le") + str(n) + units[-20:].decode("utf-16-le"))
        digest = sha256_hex((app_key + short + form["salt"] + form["curtime"] + secret).encode("utf-8"))
        expect(form["appKey"] == app_key and form["sign"] == digest and form["signType"] == "v3", "v3 signature")
        return [q]

    def verify_llm(self, method, body):
        self.no_client_headers()
        auth = self.header("Authorization")
        expect(auth in (None, "Bearer " + CREDS["llm"]), "bearer key")
        if method == "GET":
            expect(self.path.endswith("/models"), "models path")
            return []
        expect(self.path.endswith("/chat/completions"), "path")
        data = json.loads(body)
        expect(data["stream"] is False and data["messages"][0]["role"] == "system", "body")
        self.llm_body = data
        user = data["messages"][1]["content"]
        if "JSON array of" in data["messages"][0]["content"]:
            return json.loads(user)
        return [user]

    # ---- answers -------------------------------------------------------------------------
    def answer(self, vendor, mode, texts, entry):
        self.mode_spec = mode
        name = mode.get("mode", "ok")
        table = mode.get("table") or {}
        if name == "unchanged" or (table and name == "ok"):
            same = name == "unchanged"
            out = [table[t] if t in table else (t if same else translate_text(t)) for t in texts]
            return getattr(self, "ok_" + vendor)(out, texts)
        if name == "hold":
            name = "ok"
        if name == "rate429":
            time.sleep(mode.get("hold", 0.3))
            name = "429"
        if name == "json400" and isinstance(getattr(self, "llm_body", None), dict) \
                and "response_format" in self.llm_body:
            return self.reply(400, {"error": {"message": "response_format is not supported",
                                              "type": "invalid_request_error"}}, reason="Bad Request")
        if name == "malformed":
            return self.reply(200, "{not json", content_type="text/plain")
        if name == "redirect":
            # Sent on to another host: the client must say so, and follow it with no key.
            self.settle()
            self.send_response(302, "Found")
            self.send_header("Location", "https://127.0.0.1:9/elsewhere")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return None
        if name == "short_once":
            # Only a batch of more than two texts: batches are sent side by side, and a smaller
            # one that happens to arrive first must not take the short reply meant for the big one.
            with LOCK:
                first = not STATE["short_done"] and len(texts) > 2
                STATE["short_done"] = STATE["short_done"] or first
            if first:
                return getattr(self, "ok_" + vendor)([translate_text(t) for t in texts[:-1]], texts)
            name = "ok"
        if name == "ok" or name == "json400":
            return getattr(self, "ok_" + vendor)([translate_text(t) for t in texts], texts)
        return self.error_reply(vendor, name)

    def ok_google(self, out, texts):
        self.reply(200, {"data": {"translations": [{"translatedText": t, "detectedSourceLanguage": "en"}
                                                   for t in out]}})

    def ok_deepl(self, out, texts):
        self.reply(200, {"translations": [{"detected_source_language": "EN", "text": t} for t in out]})

    def ok_amazon(self, out, texts):
        self.reply(200, {"TranslatedText": out[0], "SourceLanguageCode": "en", "TargetLanguageCode": "zh"},
                   content_type="application/x-amz-json-1.1")

    def ok_azure(self, out, texts):
        self.reply(200, [{"detectedLanguage": {"language": "en", "score": 1.0},
                          "translations": [{"text": t, "to": "zh-Hans"}]} for t in out])

    def ok_baidu(self, out, texts):
        self.reply(200, {"from": "en", "to": "zh", "trans_result": [{"src": s, "dst": t}
                                                                    for s, t in zip(texts, out)]})

    def ok_tencent(self, out, texts):
        self.reply(200, {"Response": {"TargetText": out[0], "Source": "en", "Target": "zh",
                                      "RequestId": "req-1"}})

    def ok_volcengine(self, out, texts):
        self.reply(200, {"TranslationList": [{"Translation": t, "DetectedSourceLanguage": "en"} for t in out],
                         "ResponseMetadata": {"RequestId": "req-1", "Action": "TranslateText"}})

    def ok_youdao(self, out, texts):
        self.reply(200, {"errorCode": "0", "translation": out, "l": "en2zh-CHS"})

    def ok_llm(self, out, texts):
        if self.command == "GET":
            # A mode may name the models listed ("models"); by default two.
            models = self.mode_spec.get("models", ["b-model", "A-model"])
            return self.reply(200, {"object": "list", "data": [{"id": m, "object": "model"} for m in models]})
        batch = "JSON array of" in self.llm_body["messages"][0]["content"]
        content = json.dumps({"translations": out} if batch else
                             {"translation": out[0], "detected_source_lang": "en"}, ensure_ascii=False)
        self.reply(200, {"id": "chatcmpl-standin", "object": "chat.completion", "created": int(time.time()),
                         "model": self.llm_body["model"],
                         "choices": [{"index": 0, "message": {"role": "assistant", "content": content},
                                      "logprobs": None, "finish_reason": "stop"}],
                         "usage": {"prompt_tokens": 10, "completion_tokens": 10, "total_tokens": 20}})

    def error_reply(self, vendor, name):
        if name == "500" and vendor in ("baidu", "youdao", "volcengine", "deepl"):
            return self.reply(500, b"", content_type="text/plain", reason="Internal Server Error")
        table = ERRORS[vendor][name]
        status, body = table
        if status == 200 or body is None:
            return self.reply(status, body if body is not None else b"", content_type="application/json")
        return self.reply(status, body)


ERRORS = {
    "google": {
        "401": (401, {"error": {"code": 401, "message": "API key not valid", "status": "UNAUTHENTICATED"}}),
        "403": (403, {"error": {"code": 403, "message": "The caller does not have permission",
                                "status": "PERMISSION_DENIED"}}),
        "429": (429, {"error": {"code": 429, "message": "Too many requests", "status": "RESOURCE_EXHAUSTED"}}),
        "quota": (403, {"error": {"code": 403, "message": "Daily Limit Exceeded: Quota exceeded",
                                  "status": "PERMISSION_DENIED"}}),
        "500": (500, {"error": {"code": 500, "message": "Internal error encountered", "status": "INTERNAL"}}),
    },
    "deepl": {"401": (401, None), "403": (403, None), "429": (429, None), "quota": (456, None)},
    "amazon": {
        "401": (401, {"__type": "com.amazonaws.translate#UnrecognizedClientException",
                      "message": "The security token included in the request is invalid."}),
        "403": (403, {"__type": "AccessDeniedException", "Message": "User is not authorized"}),
        "429": (429, {"__type": "com.amazonaws.translate#ThrottlingException", "message": "Rate exceeded"}),
        "quota": (400, {"__type": "com.amazonaws.translate#LimitExceededException",
                        "message": "The limit was exceeded"}),
        "500": (500, {"__type": "com.amazonaws.translate#InternalServerException", "message": "Internal"}),
    },
    "azure": {
        "401": (401, {"error": {"code": 401000, "message": "The request is not authorized"}}),
        "403": (403, {"error": {"code": 403001, "message": "The operation is not allowed"}}),
        "429": (429, {"error": {"code": 429000, "message": "The server rejected the request"}}),
        "quota": (403, {"error": {"code": 403001, "message": "Free quota exceeded"}}),
        "500": (500, {"error": {"code": 500000, "message": "An unexpected error occurred"}}),
    },
    "baidu": {
        "401": (200, {"error_code": "52003", "error_msg": "UNAUTHORIZED USER"}),
        "403": (200, {"error_code": "58000", "error_msg": "INVALID CLIENT IP"}),
        "429": (200, {"error_code": "54003", "error_msg": "Invalid Access Limit"}),
        "quota": (200, {"error_code": "54004", "error_msg": "Please recharge"}),
    },
    "tencent": {
        "401": (200, {"Response": {"Error": {"Code": "AuthFailure.SignatureFailure", "Message": "bad signature"}}}),
        "403": (200, {"Response": {"Error": {"Code": "UnauthorizedOperation", "Message": "not allowed"}}}),
        "429": (200, {"Response": {"Error": {"Code": "RequestLimitExceeded", "Message": "too fast"}}}),
        "quota": (200, {"Response": {"Error": {"Code": "FailedOperation.NoFreeAmount", "Message": "no free"}}}),
        "500": (500, {"Response": {"Error": {"Code": "InternalError", "Message": "internal"}}}),
    },
    "volcengine": {
        "401": (401, None), "403": (403, None),
        "429": (200, {"ResponseMetadata": {"Error": {"Code": "-429", "Message": "too many requests"}}}),
        "quota": (200, {"ResponseMetadata": {"Error": {"Code": -402, "Message": "free quota used up"}}}),
    },
    "youdao": {
        "401": (200, {"errorCode": "108"}), "403": (200, {"errorCode": "110"}),
        "429": (200, {"errorCode": "411"}), "quota": (200, {"errorCode": "401"}),
    },
    "llm": {
        "401": (401, {"error": {"message": "Incorrect API key provided", "type": "authentication_error"}}),
        "echo": (401, {"error": {"message": "Incorrect API key provided: sk-test", "type": "authentication_error"}}),
        "403": (403, {"error": {"message": "Country not supported", "type": "permission_error"}}),
        "429": (429, {"error": {"message": "Rate limit reached", "type": "rate_limit_error"}}),
        "quota": (402, {"error": {"message": "Insufficient balance", "type": "insufficient_quota"}}),
        "500": (500, {"error": {"message": "The server had an error", "type": "server_error"}}),
    },
}


class QuietServer(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that gave up (time-out, cancel) leaves a broken pipe behind: expected here.
        pass


def main():
    workdir = sys.argv[1]
    ca = trustme.CA()
    cert = ca.issue_cert("127.0.0.1", "localhost", "llm.test", "translate.us-west-2.amazonaws.com",
                         "translate.cn-north-1.amazonaws.com.cn",
                         *[h for h in HOSTS if h != "llm.test"])
    ca_path = os.path.join(workdir, "standin-ca.pem")
    ca.cert_pem.write_to_path(ca_path)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    cert.configure_cert(context)
    server = QuietServer(("127.0.0.1", 0), Handler)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(json.dumps({"port": server.server_address[1], "ca": ca_path}), flush=True)
    # The test owns the process: it ends when the test closes our standard input.
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
