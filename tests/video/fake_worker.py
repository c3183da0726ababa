#!/usr/bin/env python3
"""A stand-in for the video-recorder worker that plays the steps given before "--output".

  ready | progress:MS | paused:MS | resumed:MS   the event line, with elapsed_ms MS
  complete | complete:PATH                       complete with finalized true, for --output or PATH
  line:TEXT                                      TEXT and a line feed, as written
  file | empty_file                              the output file with some bytes, or empty
  await:COMMAND                                  reads command lines until COMMAND (exit 3 at EOF)
  stderr:N                                       N bytes on standard error
  hang                                           waits until killed
  crash                                          ends by SIGKILL
  exit:CODE                                      ends with CODE (0 after the last step otherwise)

The options after the steps are written to "ARGS" in the working directory, one a line."""
import json
import os
import signal
import sys
import time

steps = sys.argv[1:sys.argv.index("--output")]
options = sys.argv[len(steps) + 1:]
output = options[options.index("--output") + 1]
with open("ARGS", "w", encoding="utf-8") as f:
    f.write("\n".join(options) + "\n")


def event(name, data):
    sys.stdout.write(json.dumps({"protocol": 1, "event": name, "data": data}, separators=(",", ":")) + "\n")
    sys.stdout.flush()


for step in steps:
    name, _, value = step.partition(":")
    if name == "ready":
        event("ready", {"encoder": "fake", "hardware": False})
    elif name in ("progress", "paused", "resumed"):
        event(name, {"frames": 1, "elapsed_ms": float(value), "dropped": 0})
    elif name == "complete":
        event("complete", {"output": value or output, "finalized": True})
    elif name == "line":
        sys.stdout.write(value + "\n")
        sys.stdout.flush()
    elif name in ("file", "empty_file"):
        with open(output, "wb") as f:
            f.write(b"" if name == "empty_file" else b"\0\0\0\x18ftypmp42")
    elif name == "await":
        while True:
            line = sys.stdin.readline()
            if not line:
                sys.exit(3)
            if json.loads(line).get("command") == value:
                break
    elif name == "stderr":
        sys.stderr.write("x" * int(value))
        sys.stderr.flush()
    elif name == "hang":
        while True:
            time.sleep(1)
    elif name == "crash":
        os.kill(os.getpid(), signal.SIGKILL)
    elif name == "exit":
        sys.exit(int(value))
sys.exit(0)
