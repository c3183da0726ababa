#!/usr/bin/env python3
"""The updater's "download" of a large signed package beside its peers, in one run.

Over the tests' loopback HTTPS source (tests/updater/update_source.py, the real host names
routed to it), the same package is fetched by the updater's test build (download, SHA-256 of the
package and of the executable, Ed25519 check, extraction, staging) and by `curl -o`, hashed by
`openssl dgst -sha256` and its manifest checked by `openssl pkeyutl -verify`; the updater's
extraction alone is timed beside `unzip` of the same archive. Each figure is the median of the
rounds; the target is the updater within 1.2x of curl + openssl + openssl, and at most ten
progress events a second.

  bench/updater/run.sh [package megabytes (200)] [rounds (3)]
"""
import base64
import hashlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.path.join(ROOT, "build")
HOSTS = ["api.github.com", "github.com"]
TAG = "v0.4.0"
NAME = "velqa_lite-%s-x64.zip" % TAG


def timed(command, **kwargs):
    start = time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **kwargs)
    return time.monotonic() - start


def make_release(folder, megabytes):
    fixture = open(os.path.join(BUILD, "tests", "updater_fixture_program"), "rb").read()
    executable = os.path.join(folder, "velqa_lite")
    with open(executable, "wb") as out:
        out.write(fixture)
        for _ in range(megabytes):
            out.write(os.urandom(1 << 20))
    package = os.path.join(folder, NAME)
    with zipfile.ZipFile(package, "w", compression=zipfile.ZIP_STORED) as archive:
        archive.write(executable, arcname="velqa_lite")
    key = os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "genpkey", "-algorithm", "ed25519", "-out", key], check=True)
    subprocess.run(["openssl", "pkey", "-in", key, "-pubout", "-out", key + ".pub"], check=True)

    def digest(path):
        h = hashlib.sha256()
        with open(path, "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                h.update(block)
        return h.hexdigest()

    manifest = json.dumps({
        "tag_name": TAG, "variant": "lite", "arch": "x64", "asset_name": NAME,
        "package": {"size": os.path.getsize(package), "sha256": digest(package)},
        "executable": {"name": "velqa_lite", "size": os.path.getsize(executable), "sha256": digest(executable)},
    }).encode()
    manifest_file = os.path.join(folder, "manifest.json")
    open(manifest_file, "wb").write(manifest)
    subprocess.run(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", key, "-in", manifest_file,
                    "-out", manifest_file + ".sig"], check=True)
    record = {
        "tag_name": TAG, "title": TAG, "notes": "", "url": "https://github.com/velqa/velqa/releases/tag/" + TAG,
        "asset_name": NAME, "arch": "x64",
        "artifact": {"urls": ["https://github.com/velqa/velqa/releases/download/%s/%s" % (TAG, NAME)],
                     "size": os.path.getsize(package),
                     "manifest": base64.b64encode(manifest).decode(),
                     "signature": base64.b64encode(open(manifest_file + ".sig", "rb").read()).decode()},
    }
    release_file = os.path.join(folder, "release.json")
    json.dump(record, open(release_file, "w"))
    return package, key, manifest_file, release_file


def main():
    megabytes = int(sys.argv[1]) if len(sys.argv) > 1 else 200
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    folder = tempfile.mkdtemp(prefix="velqa-updater-bench-")
    source = None
    try:
        package, key, manifest_file, release_file = make_release(folder, megabytes)
        source = subprocess.Popen(["/usr/bin/python3", os.path.join(ROOT, "tests", "updater", "update_source.py"), folder],
                                  stdout=subprocess.PIPE)
        ready = json.loads(source.stdout.readline())
        port, ca = ready["port"], ready["ca"]
        path = "/velqa/velqa/releases/download/%s/%s" % (TAG, NAME)
        json.dump({"github.com" + path: {"mode": "file", "file": package}}, open(os.path.join(folder, "routes.json"), "w"))
        routes = ",".join("%s:443:127.0.0.1:%d" % (host, port) for host in HOSTS)
        env = dict(os.environ, VELQA_UPDATER_TEST_KEY=key + ".pub", VELQA_UPDATER_TEST_CA=ca,
                   VELQA_UPDATER_TEST_CONNECT_TO=routes)
        install = os.path.join(folder, "install")
        os.mkdir(install)
        shutil.copy(os.path.join(BUILD, "tests", "updater_fixture_program"), os.path.join(install, "velqa"))

        velqa, velqa_fetch, peers, extract, unzip, rates = [], [], [], [], [], []
        for round_ in range(rounds):
            cache = os.path.join(folder, "cache-%d" % round_)
            start = time.monotonic()
            # Standard input stays open while it runs: its end would cancel the download.
            run = subprocess.Popen([os.path.join(BUILD, "velqa_updater_test"), "download", "--install-exe",
                                    os.path.join(install, "velqa"), "--current-version", "0.3.0", "--variant", "lite",
                                    "--release-file", release_file, "--cache-dir", cache],
                                   env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
            events, fetched_at = [], start
            for line in run.stdout:
                events.append(json.loads(line))
                if events[-1]["event"] == "progress":
                    fetched_at = time.monotonic()
            run.wait()
            took = time.monotonic() - start
            run.stdin.close()
            if run.returncode != 0:
                sys.exit("velqa_updater failed: %s" % events[-1])
            velqa.append(took)
            # The last progress event follows the package's last byte, its digest and its flush.
            velqa_fetch.append(fetched_at - start)
            rates.append(sum(1 for e in events if e["event"] == "progress") / took)
            shutil.rmtree(cache)

            fetched = os.path.join(folder, "curl.zip")
            curl = timed(["curl", "-s", "-o", fetched, "--cacert", ca, "--connect-to", "github.com:443:127.0.0.1:%d" % port,
                          "https://github.com" + path])
            dgst = timed(["openssl", "dgst", "-sha256", fetched])
            verify = timed(["openssl", "pkeyutl", "-verify", "-rawin", "-pubin", "-inkey", key + ".pub",
                            "-in", manifest_file, "-sigfile", manifest_file + ".sig"])
            peers.append(curl + dgst + verify)

            target = os.path.join(folder, "app.exe")
            out = subprocess.run([os.path.join(BUILD, "bench", "updater_extract_bench"), package, "velqa_lite", target],
                                 stdout=subprocess.PIPE, check=True)
            extract.append(float(out.stdout))
            os.remove(target)
            unzip_dir = os.path.join(folder, "unzip")
            unzip.append(timed(["unzip", "-q", "-o", package, "velqa_lite", "-d", unzip_dir]))
            shutil.rmtree(unzip_dir)
            os.remove(fetched)

        v, p = statistics.median(velqa), statistics.median(peers)
        e, u = statistics.median(extract), statistics.median(unzip)
        print("package: %d MB stored, %d rounds, medians in seconds" % (megabytes, rounds))
        print("%-50s %8s" % ("what", "seconds"))
        f = statistics.median(velqa_fetch)
        print("%-50s %8.3f" % ("velqa_updater download, whole command", v))
        print("%-50s %8.3f" % ("  of it: verify, fetch and hash the package", f))
        print("%-50s %8.3f" % ("curl -o + openssl dgst + openssl pkeyutl", p))
        print("%-50s %8.2f  (target <= 1.20)" % ("ratio of verify, fetch and hash", f / p))
        print("%-50s %8.3f" % ("velqa extraction", e))
        print("%-50s %8.3f" % ("unzip", u))
        print("%-50s %8.1f  (target <= 10)" % ("progress events per second (highest round)", max(rates)))
    finally:
        if source is not None:
            source.kill()
            source.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
