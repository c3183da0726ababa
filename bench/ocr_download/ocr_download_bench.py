#!/usr/bin/env python3
"""The updater's "download-model" of a large model beside its peers, in one run.

Over the tests' loopback HTTPS source (tests/updater/update_source.py, the real host names
routed to it), the same model file is fetched and checked by the updater's test build (transfer,
SHA-256, staging) and by `curl -o` followed by `sha256sum`; the runtime library is taken out of
the runtime's gzip tar by the updater's extraction and by `tar -xzf` of the same member. Each
figure is the median of the rounds; the targets are the updater within 1.2x of each peer, and
at most ten progress events a second.

  bench/ocr_download/run.sh [model megabytes (100)] [rounds (3)]
"""
import hashlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import tarfile
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.path.join(ROOT, "build")
HOST = "mirror.velqa.test"
MEMBER = "package/bin/napi-v6/linux/x64/libonnxruntime.so.1"
RUNTIME = os.path.join(os.environ.get("VELQA_CACHE", os.path.join(ROOT, ".cache")),
                       "onnxruntime-node", "bin", "napi-v6", "linux", "x64", "libonnxruntime.so.1")


def timed(command, **kwargs):
    start = time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **kwargs)
    return time.monotonic() - start


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def make_files(folder, megabytes):
    model = os.path.join(folder, "rec.onnx")
    with open(model, "wb") as out:
        for _ in range(megabytes):
            out.write(os.urandom(1 << 20))
    runtime = RUNTIME if os.path.exists(RUNTIME) else model
    archive = os.path.join(folder, "runtime.tgz")
    with tarfile.open(archive, "w:gz") as packed:
        packed.add(runtime, arcname=MEMBER)
    return model, runtime, archive


def main():
    megabytes = int(sys.argv[1]) if len(sys.argv) > 1 else 100
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    folder = tempfile.mkdtemp(prefix="velqa-ocr-download-bench-")
    source = None
    try:
        model, runtime, archive = make_files(folder, megabytes)
        source = subprocess.Popen(["/usr/bin/python3", os.path.join(ROOT, "tests", "updater", "update_source.py"), folder],
                                  stdout=subprocess.PIPE)
        ready = json.loads(source.stdout.readline())
        port, ca = ready["port"], ready["ca"]
        json.dump({HOST + "/models/rec.onnx": {"mode": "file", "file": model}},
                  open(os.path.join(folder, "routes.json"), "w"))
        env = dict(os.environ, VELQA_UPDATER_TEST_CA=ca, VELQA_UPDATER_TEST_CONNECT_TO="%s:443:127.0.0.1:%d" % (HOST, port))
        install = os.path.join(folder, "install")
        os.mkdir(install)
        shutil.copy(os.path.join(BUILD, "tests", "updater_fixture_program"), os.path.join(install, "velqa"))
        request = os.path.join(folder, "model.json")
        json.dump({"staging": "bench", "files": [{"name": "rec.onnx", "size": os.path.getsize(model),
                                                  "sha256": digest(model),
                                                  "urls": ["https://%s/models/rec.onnx" % HOST]}]},
                  open(request, "w"))

        velqa, peers, extract, untar, rates = [], [], [], [], []
        for _ in range(rounds):
            models = os.path.join(folder, "models")
            start = time.monotonic()
            # Standard input stays open while it runs: its end would cancel the download.
            run = subprocess.Popen([os.path.join(BUILD, "velqa_updater_test"), "download-model", "--install-exe",
                                    os.path.join(install, "velqa"), "--model-file", request, "--models-dir", models],
                                   env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
            events, arrivals = [], []
            for line in run.stdout:
                events.append(json.loads(line))
                arrivals.append(time.monotonic())
            run.wait()
            took = time.monotonic() - start
            run.stdin.close()
            if run.returncode != 0:
                sys.exit("velqa_updater failed: %s" % events[-1])
            velqa.append(took)
            # The most progress events inside any one second: a transfer shorter than a second
            # would make a count divided by its time look faster than the 100 ms gap allows.
            stamps = [t for e, t in zip(events, arrivals) if e["event"] == "progress"]
            rates.append(max((sum(1 for u in stamps if t <= u < t + 1.0) for t in stamps), default=0))
            shutil.rmtree(models)

            fetched = os.path.join(folder, "curl.onnx")
            curl = timed(["curl", "-s", "-o", fetched, "--cacert", ca, "--connect-to", "%s:443:127.0.0.1:%d" % (HOST, port),
                          "https://%s/models/rec.onnx" % HOST])
            peers.append(curl + timed(["sha256sum", fetched]))
            os.remove(fetched)

            target = os.path.join(folder, "libonnxruntime.so.1")
            out = subprocess.run([os.path.join(BUILD, "bench", "ocr_download_extract_bench"), archive, MEMBER,
                                  str(os.path.getsize(runtime)), target], stdout=subprocess.PIPE, check=True)
            extract.append(float(out.stdout))
            os.remove(target)
            untar_dir = os.path.join(folder, "untar")
            os.mkdir(untar_dir)
            untar.append(timed(["tar", "-xzf", archive, "-C", untar_dir, MEMBER]))
            shutil.rmtree(untar_dir)

        v, p = statistics.median(velqa), statistics.median(peers)
        e, u = statistics.median(extract), statistics.median(untar)
        print("model: %d MB, runtime member %.1f MB, %d rounds, medians in seconds"
              % (megabytes, os.path.getsize(runtime) / 1048576, rounds))
        print("%-50s %8s" % ("what", "seconds"))
        print("%-50s %8.3f" % ("velqa_updater download-model, whole command", v))
        print("%-50s %8.3f" % ("curl -o + sha256sum", p))
        print("%-50s %8.2f  (target <= 1.20)" % ("ratio", v / p))
        print("%-50s %8.3f" % ("velqa extraction of the runtime", e))
        print("%-50s %8.3f" % ("tar -xzf of the same member", u))
        print("%-50s %8.2f  (target <= 1.20)" % ("ratio", e / u))
        print("%-50s %8d  (target <= 10)" % ("progress events within one second (highest round)", max(rates)))
    finally:
        if source is not None:
            source.kill()
            source.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
