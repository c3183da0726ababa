#!/usr/bin/env python3
"""The orderly end with many pins open: a resident in a fresh home pins PIN_COUNT pictures
handed over with --pin (fifteen a start, so that no batch asks whether so many may open), then
gets SIGTERM; the figure is the time from the signal to the process's exit, with its exit code
and whether the log ends with the orderly end's line. Median and spread of RUNS runs.

With "owned" the resident owns the clipboard at the end, with a clipboard manager running (the
tests' keeping_clipboard_manager): before the pictures, a text copied by xclip is pinned with
--pin-clipboard and copied back with Ctrl+C on that pin (xdotool); after the exit the clipboard
is read again, to tell whether the manager kept the copy.

    bench/pin_exit/run.sh [build folder] [pins] [runs] [owned]
"""
import glob
import os
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

BATCH = 15  # one fewer than asks "Pin Many Images"
SIDE = (80, 60)  # above the size that asks "Pin Too Small"
START_LIMIT_S = 60
PIN_LIMIT_S = 600
EXIT_LIMIT_S = 120
OWNED_TEXT = "pin_exit: the copy the resident owns at its end"


def png(path, colour):
    """A one-colour PNG of SIDE: each pin its own pixels (the same pixels would be one pin)."""
    width, height = SIDE
    row = b"\x00" + bytes(colour) * width
    raw = zlib.compress(row * height)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", raw) + chunk(b"IEND", b""))


def environment(home):
    env = {k: v for k, v in os.environ.items() if k not in ("LANGUAGE", "VELQA_TEST_SANDBOX")}
    env.update(
        HOME=home,
        XDG_CONFIG_HOME=home + "/config",
        XDG_DATA_HOME=home + "/data",
        XDG_CACHE_HOME=home + "/cache",
        VELQA_TEST_SANDBOX=home + "/sandbox",
        LC_ALL="en_US.UTF-8",
        LANG="en_US.UTF-8",
    )
    return env


def log_text(home):
    text = ""
    for day in sorted(glob.glob(home + "/sandbox/local/Velqa/Logs/runtime_cpp_*.log")):
        with open(day, encoding="utf-8", errors="replace") as f:
            text += f.read()
    return text


def wait_for(done, limit_s, what):
    end = time.monotonic() + limit_s
    while not done():
        if time.monotonic() > end:
            raise RuntimeError("timed out waiting for " + what)
        time.sleep(0.05)


def read_clipboard():
    try:
        done = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"],
                              capture_output=True, timeout=10)
    except subprocess.TimeoutExpired:
        return None
    return done.stdout.decode("utf-8", "replace") if done.returncode == 0 else None


def own_clipboard(velqa, home, quiet):
    """The resident's own copy through Qt's clipboard: another program's text pinned, then copied
    back from the pin."""
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=OWNED_TEXT.encode(), check=True,
                   timeout=10, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run([velqa, "--pin-clipboard"], check=True, timeout=PIN_LIMIT_S, **quiet)
    wait_for(lambda: log_text(home).count("Created: ") >= 1, PIN_LIMIT_S, "the text pin")
    found = []

    def pin_window():
        done = subprocess.run(["xdotool", "search", "--name", "^velqa pin$"], capture_output=True, text=True)
        found[:] = done.stdout.split()
        return bool(found)

    wait_for(pin_window, START_LIMIT_S, "the text pin's window")
    shape = subprocess.run(["xdotool", "getwindowgeometry", "--shell", found[0]], capture_output=True,
                           text=True, check=True).stdout
    geometry = dict(line.split("=", 1) for line in shape.split())
    x = int(geometry["X"]) + int(geometry["WIDTH"]) // 2
    y = int(geometry["Y"]) + int(geometry["HEIGHT"]) // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)
    subprocess.run(["xdotool", "key", "ctrl+c"], check=True)
    wait_for(lambda: "Copied the pin's text" in log_text(home), START_LIMIT_S, "the pin's copy")


def one_run(velqa, pins, owned):
    home = tempfile.mkdtemp(prefix="velqa-pin-exit-")
    resident = None
    manager = None
    try:
        # Run before, as the machine store tells it, so that the start goes straight to its
        # resident instead of the first start's welcome wizard.
        machine = home + "/sandbox/roaming/velqa-registry/software/velqa"
        os.makedirs(machine)
        with open(machine + "/toolsettings.ini", "w") as f:
            f.write("[app]\nhas_run_before=true\n")
        env = environment(home)
        quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        if owned:
            manager = subprocess.Popen([os.path.dirname(velqa) + "/tests/keeping_clipboard_manager"],
                                       stdout=subprocess.PIPE, text=True)
            if manager.stdout.readline().strip() != "managing":
                raise RuntimeError("the clipboard manager did not start")
        resident = subprocess.Popen([velqa], **quiet)
        wait_for(lambda: "Start-up preload finished" in log_text(home), START_LIMIT_S, "the resident's start")
        if owned:
            own_clipboard(velqa, home, quiet)
        made_before = log_text(home).count("Created: ")
        files = []
        for i in range(pins):
            path = "%s/pin_%04d.png" % (home, i)
            png(path, ((i * 37) % 256, (i * 91) % 256, (i // 256 * 53 + 11) % 256))
            files.append(path)
        for first in range(0, pins, BATCH):
            args = [velqa]
            for path in files[first : first + BATCH]:
                args += ["--pin", path]
            subprocess.run(args, check=True, timeout=PIN_LIMIT_S, **quiet)
            made = made_before + min(first + BATCH, pins)
            wait_for(lambda: log_text(home).count("Created: ") >= made, PIN_LIMIT_S, "%d pins" % made)
        start = time.monotonic()
        resident.send_signal(signal.SIGTERM)
        code = resident.wait(EXIT_LIMIT_S)
        seconds = time.monotonic() - start
        resident = None
        lines = [line for line in log_text(home).splitlines() if line.strip()]
        # The orderly end's line, followed only by the logger's own last word.
        orderly = any(line.endswith("Program exited normally") for line in lines[-2:])
        kept = read_clipboard() == OWNED_TEXT if owned else None
        return seconds, code, orderly, kept
    finally:
        for process in (resident, manager):
            if process is not None:
                process.kill()
                process.wait()
        shutil.rmtree(home, ignore_errors=True)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    pins = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    owned = len(sys.argv) > 4 and sys.argv[4] == "owned"
    velqa = os.path.abspath(build + "/velqa")
    print("SIGTERM to exit with %d pins open%s, %d runs (load %.1f on %d cores)"
          % (pins, ", the clipboard owned and a manager running" if owned else "", runs, os.getloadavg()[0],
             os.cpu_count()))
    times = []
    for run in range(runs):
        seconds, code, orderly, kept = one_run(velqa, pins, owned)
        times.append(seconds)
        print("run %d: %.2f s, exit code %d, log ends in order: %s%s"
              % (run + 1, seconds, code, orderly, "" if kept is None else ", copy kept by the manager: %s" % kept),
              flush=True)
    print("median %.2f s, best %.2f s, worst %.2f s" % (statistics.median(times), min(times), max(times)))


if __name__ == "__main__":
    main()
