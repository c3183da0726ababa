"""cv2.matchTemplate of each case's frame against the window the engine searches first: the
frame's middle 200 rows (the usual template of a template-matching stitcher) slid over three
frame heights with TM_SQDIFF, on the same frames the engine was given. Median and maximum of
five runs in ms (one run takes seconds)."""

import glob
import os
import sys
import time

import cv2
import numpy as np

WIDTH, FRAME_ROWS = 1920, 1080
RUNS = 5


def load(path, rows):
    return np.fromfile(path, dtype=np.uint8).reshape(rows, WIDTH, 4)[:, :, :3]


for frame_path in sorted(glob.glob(os.path.join(sys.argv[1], "*_frame.bgra"))):
    stem = frame_path[: -len("_frame.bgra")]
    frame = load(frame_path, FRAME_ROWS)
    window = load(stem + "_window.bgra", 3 * FRAME_ROWS)
    template = np.ascontiguousarray(frame[440:640])
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        cv2.matchTemplate(window, template, cv2.TM_SQDIFF)
        times.append((time.perf_counter() - start) * 1000)
    times.sort()
    name = os.path.basename(stem)
    print(f"matchTemplate {name:<16} median {times[len(times) // 2]:8.2f} ms  max {times[-1]:8.2f} ms")
