#!/usr/bin/env python3
"""The update client's release check and download beside their floor, in one run.

Over the tests' loopback HTTPS source (tests/updater/update_source.py, the real host names
routed to it) with a signed release of the fixture program padded to the given size:
- a release check of the client (staging the embedded test build of the helper into the cache,
  starting it with "check", reading its whole answer) beside one `curl` of the same feed;
- a download from the update dialog, with its progress, and the GUI thread's longest stall
  while it runs (the target: under 16 ms).
Each figure is the median of the rounds.

  bench/update/run.sh [package megabytes (200)] [rounds (5)]
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "updater"))
import updater_bench  # noqa: E402  the signed package and its release record

ROOT = updater_bench.ROOT
BUILD = updater_bench.BUILD
TAG = "v2.3.0"  # newer than the client's own version
NAME = "velqa_lite-%s-x64.zip" % TAG
FEED = "api.github.com/repos/velqa/velqa/releases/latest"
DOWNLOADS = "github.com/velqa/velqa/releases/download/%s/" % TAG


def publish(folder, megabytes):
    updater_bench.TAG, updater_bench.NAME = TAG, NAME
    package, key, manifest_file, _ = updater_bench.make_release(folder, megabytes)
    files = {NAME: package, NAME + ".manifest.json": manifest_file, NAME + ".manifest.json.sig": manifest_file + ".sig"}
    feed = {"draft": False, "prerelease": False, "tag_name": TAG, "name": "Velqa " + TAG, "body": "",
            "published_at": "2026-12-01T10:00:00Z",
            "assets": [{"name": name, "size": os.path.getsize(path), "browser_download_url": "https://" + DOWNLOADS + name}
                       for name, path in files.items()]}
    feed_file = os.path.join(folder, "feed.json")
    json.dump(feed, open(feed_file, "w"))
    routes = {FEED: {"mode": "file", "file": feed_file}}
    routes.update({DOWNLOADS + name: {"mode": "file", "file": path} for name, path in files.items()})
    json.dump(routes, open(os.path.join(folder, "routes.json"), "w"))
    return key


def main():
    megabytes = int(sys.argv[1]) if len(sys.argv) > 1 else 200
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    folder = tempfile.mkdtemp(prefix="velqa-update-bench-")
    source = None
    try:
        key = publish(folder, megabytes)
        source = subprocess.Popen(["/usr/bin/python3", os.path.join(ROOT, "tests", "updater", "update_source.py"), folder],
                                  stdout=subprocess.PIPE)
        ready = json.loads(source.stdout.readline())
        port, ca = ready["port"], ready["ca"]
        routes = ",".join("%s:443:127.0.0.1:%d" % (host, port) for host in updater_bench.HOSTS)
        sandbox = os.path.join(folder, "sandbox")
        env = dict(os.environ, VELQA_UPDATER_TEST_KEY=key + ".pub", VELQA_UPDATER_TEST_CA=ca,
                   VELQA_UPDATER_TEST_CONNECT_TO=routes, VELQA_TEST_SANDBOX=sandbox)
        for proxy in ("http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY"):
            env.pop(proxy, None)
        program = os.path.join(BUILD, "bench", "update_client_bench")

        out = subprocess.run([program, "check", str(rounds)], env=env, stdout=subprocess.PIPE, check=True)
        checks = [float(line) for line in out.stdout.split()]
        out = subprocess.run([program, "stage", str(rounds)], env=env, stdout=subprocess.PIPE, check=True)
        stagings = [float(line) for line in out.stdout.split()]
        curls = []
        for _ in range(rounds):
            start = time.monotonic()
            subprocess.run(["curl", "-s", "-o", os.devnull, "--cacert", ca,
                            "--connect-to", "api.github.com:443:127.0.0.1:%d" % port, "https://" + FEED],
                           check=True)
            curls.append(time.monotonic() - start)

        downloads, stalls = [], []
        for _ in range(rounds):
            out = subprocess.run([program, "download"], env=env, stdout=subprocess.PIPE, check=True)
            took, stall, progress = out.stdout.split()
            if int(progress) != 100:
                sys.exit("the dialog ended at %s %%" % progress.decode())
            downloads.append(float(took))
            stalls.append(float(stall))
            shutil.rmtree(sandbox, ignore_errors=True)

        print("package: %d MB stored, %d rounds, medians" % (megabytes, rounds))
        print("%-55s %10s" % ("what", "value"))
        print("%-55s %10.3f" % ("velqa release check, seconds", statistics.median(checks)))
        print("%-55s %10.4f" % ("  of it: staging the helper, seconds", statistics.median(stagings)))
        print("%-55s %10.3f" % ("curl of the same feed, seconds", statistics.median(curls)))
        print("%-55s %10.3f" % ("velqa download from the dialog, seconds", statistics.median(downloads)))
        print("%-55s %10.1f  (target < 16)" % ("GUI thread's longest stall during it, ms", statistics.median(stalls)))
    finally:
        if source is not None:
            source.kill()
            source.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
