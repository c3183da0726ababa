#!/usr/bin/env python3
"""Reference computations for velqa's translation tests, independent of velqa's code.

Reads one JSON request on stdin, writes one JSON answer on stdout:
  {"op": "sigv4", ...}     botocore's Authorization for a request with a fixed clock
  {"op": "tc3", ...}       a TC3-HMAC-SHA256 recomputation
  {"op": "unescape", "seed": n, "count": k}   k random strings and html.unescape of each
"""
import datetime
import hashlib
import hmac
import html
import json
import random
import sys


def sigv4(req):
    from botocore.auth import SigV4Auth
    from botocore.awsrequest import AWSRequest
    from botocore.credentials import Credentials
    request = AWSRequest(method="POST", url=req["url"], data=req["body"].encode("utf-8"), headers=req["headers"])
    signer = SigV4Auth(Credentials(req["access_key"], req["secret_key"], req.get("token") or None),
                       req["service"], req["region"])
    request.context["timestamp"] = req["amz_date"]
    canonical = signer.canonical_request(request)
    signature = signer.signature(signer.string_to_sign(request, canonical), request)
    scope = req["amz_date"][:8] + "/" + req["region"] + "/" + req["service"] + "/aws4_request"
    return {"authorization": "AWS4-HMAC-SHA256 Credential=" + req["access_key"] + "/" + scope
            + ", SignedHeaders=" + signer.signed_headers(signer.headers_to_sign(request))
            + ", Signature=" + signature}


def tc3(req):
    ts = req["timestamp"]
    date = datetime.datetime.fromtimestamp(ts, datetime.timezone.utc).strftime("%Y-%m-%d")
    body = req["body"].encode("utf-8")
    canonical = "\n".join(["POST", "/", "", "content-type:application/json; charset=utf-8\nhost:" + req["host"]
                           + "\nx-tc-action:texttranslate\n", "content-type;host;x-tc-action",
                           hashlib.sha256(body).hexdigest()])
    scope = date + "/tmt/tc3_request"
    to_sign = "\n".join(["TC3-HMAC-SHA256", str(ts), scope, hashlib.sha256(canonical.encode()).hexdigest()])
    sign = lambda k, m: hmac.new(k, m.encode(), hashlib.sha256).digest()
    key = sign(sign(sign(("TC3" + req["secret_key"]).encode(), date), "tmt"), "tc3_request")
    signature = hmac.new(key, to_sign.encode(), hashlib.sha256).hexdigest()
    return {"authorization": "TC3-HMAC-SHA256 Credential=" + req["secret_id"] + "/" + scope
            + ", SignedHeaders=content-type;host;x-tc-action, Signature=" + signature, "scope": scope}


def unescape(req):
    rng = random.Random(req["seed"])
    names = ["amp", "lt", "gt", "quot", "nbsp", "not", "notin", "AElig", "copy", "ampx", "zwnj", "x", "ab"]
    pieces = ["&", "#", ";", "x", "X", "0", "1", "9", "a", "F", "z", " ", "<", "\n", "é", "😀"]
    out = []
    for _ in range(req["count"]):
        parts = []
        for _ in range(rng.randint(0, 12)):
            r = rng.random()
            if r < 0.25:
                parts.append("&" + rng.choice(names) + (";" if rng.random() < 0.5 else ""))
            elif r < 0.5:
                digits = "".join(rng.choice("0123456789abcdefABCDEF") for _ in range(rng.randint(0, 12)))
                parts.append("&#" + rng.choice(["", "x", "X"]) + digits + rng.choice(["", ";"]))
            else:
                parts.append("".join(rng.choice(pieces) for _ in range(rng.randint(1, 5))))
        text = "".join(parts)
        out.append([text, html.unescape(text)])
    return {"pairs": out}


def main():
    req = json.loads(sys.stdin.read())
    answer = {"sigv4": sigv4, "tc3": tc3, "unescape": unescape}[req["op"]](req)
    sys.stdout.write(json.dumps(answer, ensure_ascii=False))


if __name__ == "__main__":
    main()
