"""Runs the smart erase benchmark program and OpenCV's inpainting on the same images and masks
and prints one table: wall time per method and hole with 1, 2 and all threads, the ratio of the
all-thread time to Telea's in the same run, and PSNR and SSIM inside the hole against the untouched
original. Two full-HD pictures carry the speed targets."""

import os
import subprocess
import sys
import tempfile
import time

import cv2
import numpy as np
from skimage import data
from skimage.metrics import structural_similarity

PROGRAM = sys.argv[1]
ONLY = sys.argv[2:]  # names of the images to run; all when none are given
ALL_THREADS = os.cpu_count() or 1
THREAD_COUNTS = sorted({1, 2, ALL_THREADS})
FONT = cv2.FONT_HERSHEY_SIMPLEX


def rng_for(name):
    # A seed from the name, stable across runs (str hashes are salted per process).
    return np.random.default_rng(sum(map(ord, name)))


# ---- screenshot-like pictures -------------------------------------------------------------

def draw_text_block(img, x, y, lines, colour, scale=0.6, step=26):
    for i, text in enumerate(lines):
        cv2.putText(img, text, (x, y + i * step), FONT, scale, colour, 1, cv2.LINE_AA)


def draw_icons(img, x, y, count, rng):
    for i in range(count):
        cx = x + i * 56
        colour = tuple(int(c) for c in rng.integers(30, 230, 3))
        cv2.rectangle(img, (cx, y), (cx + 40, y + 40), colour, -1)
        cv2.circle(img, (cx + 20, y + 20), 12, (255, 255, 255), 2, cv2.LINE_AA)


LOREM = [
    "The quick brown fox jumps over the lazy dog 0123456789",
    "Settings  Files  Edit  View  Window  Help  Preferences",
    "Build succeeded: 42 targets, 0 warnings, elapsed 12.3 s",
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit",
]


def flat_screen(w=1600, h=1000):
    img = np.full((h, w, 3), (246, 246, 246), np.uint8)
    rng = rng_for("flat")
    cv2.rectangle(img, (0, 0), (w, 36), (60, 63, 65), -1)
    draw_text_block(img, 12, 25, ["velqa - document.txt"], (230, 230, 230))
    for row in range(8):
        draw_text_block(img, 60, 90 + row * 110, LOREM, (30, 30, 30))
    draw_icons(img, 1100, 80, 8, rng)
    draw_icons(img, 1100, 700, 8, rng)
    return img


def gradient_screen(w=1600, h=1000):
    x = np.linspace(0, 1, w)[None, :, None]
    y = np.linspace(0, 1, h)[:, None, None]
    top = np.array([40, 90, 170], np.float64)
    bottom = np.array([180, 120, 200], np.float64)
    img = (top * (1 - y) + bottom * y + 30 * x).clip(0, 255).astype(np.uint8)
    img = np.ascontiguousarray(np.broadcast_to(img, (h, w, 3)))
    rng = rng_for("gradient")
    for row in range(6):
        draw_text_block(img, 80, 120 + row * 140, LOREM[: 2 + row % 3], (255, 255, 255), 0.8, 32)
    draw_icons(img, 1150, 100, 7, rng)
    return img


def table_screen(w=1600, h=1000):
    img = np.full((h, w, 3), 255, np.uint8)
    row_h = 28
    for r in range(h // row_h):
        if r % 2:
            img[r * row_h:(r + 1) * row_h] = (242, 245, 250)
        cv2.line(img, (0, r * row_h), (w, r * row_h), (215, 218, 222), 1)
        for c, text in enumerate(["item %d" % r, "%d.%02d" % (r * 7 % 100, r % 100), "ok" if r % 3 else "pending"]):
            cv2.putText(img, text, (20 + c * 520, r * row_h + 19), FONT, 0.5, (40, 40, 40), 1, cv2.LINE_AA)
    for c in range(1, 3):
        cv2.line(img, (c * 520, 0), (c * 520, h), (215, 218, 222), 1)
    return img


def photo_window(w=1600, h=1000):
    img = np.full((h, w, 3), (236, 236, 236), np.uint8)
    cv2.rectangle(img, (0, 0), (w, 40), (45, 45, 48), -1)
    draw_text_block(img, 14, 27, ["Photo viewer - coffee.png"], (230, 230, 230))
    # The photo is wider than the largest block, so that every mask lies inside it.
    photo = cv2.resize(data.coffee(), (1350, 900), interpolation=cv2.INTER_CUBIC)
    img[70:970, 200:1550] = photo
    draw_text_block(img, 20, 120, ["Library", "Albums", "Shared", "Trash"], (50, 50, 50), 0.6, 40)
    return img


SCREENS = [("flat+text", flat_screen), ("gradient+text", gradient_screen), ("striped table", table_screen),
           ("photo in window", photo_window)]

# ---- natural photographs (Debian's python3-skimage sample images), brought to 1600 px wide ----

PHOTOS = [("astronaut", data.astronaut), ("coffee", data.coffee), ("chelsea", data.chelsea), ("rocket", data.rocket)]


def photo_image(loader):
    src = loader()
    h = int(round(src.shape[0] * 1600 / src.shape[1]))
    return cv2.resize(src, (1600, max(h, 1000)), interpolation=cv2.INTER_CUBIC)


# The speed targets are set on a full-HD screen: a 200x200 hole under 60 ms and a 1000x400 hole
# under 500 ms on all threads.
SPEED_TARGETS_MS = {"200x200": 60.0, "1000x400": 500.0}


def full_hd(loader):
    return cv2.resize(loader(), (1920, 1080), interpolation=cv2.INTER_CUBIC)


FULL_HD = [("photo in window 1080p", lambda: cv2.resize(photo_window(), (1920, 1080), interpolation=cv2.INTER_AREA)),
           ("astronaut 1080p", lambda: full_hd(data.astronaut))]

# Uniform noise, where no candidate patch is much better than another and the search's early exits
# help least: the slowest kind of picture for its size.
NOISE = [("noise 1080p", lambda: rng_for("noise").integers(0, 256, (1080, 1920, 3), dtype=np.uint8))]


# ---- masks -----------------------------------------------------------------------------------

def block_mask(shape, bw, bh):
    h, w = shape[:2]
    mask = np.zeros((h, w), np.uint8)
    x0, y0 = (w - bw) // 2, (h - bh) // 2
    mask[y0:y0 + bh, x0:x0 + bw] = 255
    return mask


def text_mask(shape):
    h, w = shape[:2]
    mask = np.zeros((h, w), np.uint8)
    for i, text in enumerate(LOREM[:3]):
        cv2.putText(mask, text, (w // 2 - 330, h // 2 - 40 + i * 40), FONT, 0.9, 255, 5, cv2.LINE_AA)
    mask[mask > 0] = 255
    return mask


MASKS = [("text lines", text_mask), ("50x50", lambda s: block_mask(s, 50, 50)),
         ("200x200", lambda s: block_mask(s, 200, 200)), ("1000x400", lambda s: block_mask(s, 1000, 400))]

# ---- quality ---------------------------------------------------------------------------------

def quality(original, result, mask):
    inside = mask > 0
    diff = original.astype(np.float64)[inside] - result.astype(np.float64)[inside]
    mse = float(np.mean(diff ** 2))
    psnr = 99.0 if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)
    ys, xs = np.nonzero(inside)
    y0, y1 = max(ys.min() - 8, 0), min(ys.max() + 9, mask.shape[0])
    x0, x1 = max(xs.min() - 8, 0), min(xs.max() + 9, mask.shape[1])
    _, ssim_map = structural_similarity(original[y0:y1, x0:x1], result[y0:y1, x0:x1], channel_axis=2, full=True,
                                        data_range=255)
    ssim = float(ssim_map.mean(axis=2)[inside[y0:y1, x0:x1]].mean())
    return psnr, ssim


# ---- the runs --------------------------------------------------------------------------------

def run_velqa(img, mask, workdir):
    h, w = mask.shape
    rgba = np.dstack([img, np.full((h, w), 255, np.uint8)])
    image_path = os.path.join(workdir, "in.rgba")
    mask_path = os.path.join(workdir, "in.mask")
    out_path = os.path.join(workdir, "out.rgba")
    rgba.tofile(image_path)
    (mask > 0).astype(np.uint8).tofile(mask_path)
    repeats = 3 if int((mask > 0).sum()) <= 200 * 200 else 1
    times, method = {}, None
    for threads in THREAD_COUNTS:
        env = dict(os.environ, VELQA_SMART_ERASE_THREADS=str(threads))
        done = subprocess.run([PROGRAM, image_path, str(w), str(h), mask_path, out_path, str(repeats)], env=env,
                              capture_output=True, text=True, check=False)
        fields = done.stdout.split()
        if len(fields) != 2:
            raise RuntimeError("benchmark program failed: " + done.stderr)
        method, times[threads] = int(fields[0]), float(fields[1])
    out = np.fromfile(out_path, np.uint8).reshape(h, w, 4)[:, :, :3]
    return out, times, method


def run_opencv(img, mask, flag):
    bgr = cv2.cvtColor(img, cv2.COLOR_RGB2BGR)
    repeats = 3 if int((mask > 0).sum()) <= 200 * 200 else 1
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        out = cv2.inpaint(bgr, mask, 3, flag)
        best = min(best, (time.perf_counter() - start) * 1000)
    return cv2.cvtColor(out, cv2.COLOR_BGR2RGB), best


METHOD_NAMES = {1: "surface", 2: "periodic", 3: "membrane", 4: "patch"}


def main():
    cv2.setNumThreads(ALL_THREADS)
    header = ("image", "mask", "method", "ms 1 thr", "ms 2 thr", "ms %d thr" % ALL_THREADS, "PSNR dB", "SSIM",
              "x telea")
    row_format = "%-21s %-10s %-16s %9s %9s %9s %8s %7s %7s"
    print(row_format % header)
    print("-" * 106)
    verdicts = []
    with tempfile.TemporaryDirectory(prefix="smart-erase-bench-") as workdir:
        images = [(name, make(), True, MASKS) for name, make in SCREENS] + \
                 [(name, photo_image(load), False, MASKS) for name, load in PHOTOS] + \
                 [(name, make(), False, [m for m in MASKS if m[0] in SPEED_TARGETS_MS]) for name, make in FULL_HD] + \
                 [(name, make(), False, [m for m in MASKS if m[0] == "200x200"]) for name, make in NOISE]
        images = [image for image in images if not ONLY or image[0] in ONLY]
        for image_name, img, screenshot_like, masks in images:
            for mask_name, make_mask in masks:
                mask = make_mask(img.shape)
                out, times, method = run_velqa(img, mask, workdir)
                vq = quality(img, out, mask)
                label = "velqa/" + METHOD_NAMES.get(method, str(method))
                velqa_row = [image_name, mask_name, label, *("%.1f" % times[t] for t in THREAD_COUNTS),
                             "%.2f" % vq[0], "%.4f" % vq[1]]
                peers = {}
                for peer_name, flag in (("telea", cv2.INPAINT_TELEA), ("navier-stokes", cv2.INPAINT_NS)):
                    pout, ms = run_opencv(img, mask, flag)
                    peers[peer_name] = (quality(img, pout, mask), ms)
                # The peers run right after velqa, so that the ratio compares one state of the machine.
                print(row_format % (*velqa_row, "%.2f" % (times[ALL_THREADS] / peers["telea"][1])))
                for peer_name, (pq, ms) in peers.items():
                    print(row_format % ("", "", "opencv/" + peer_name, "%.1f" % ms, "", "", "%.2f" % pq[0],
                                        "%.4f" % pq[1], ""))
                best_psnr = max(p[0][0] for p in peers.values())
                best_ssim = max(p[0][1] for p in peers.values())
                if screenshot_like:
                    verdicts.append(("quality", image_name, mask_name, vq[0] >= best_psnr and vq[1] >= best_ssim))
                if mask_name in ("text lines", "50x50", "200x200"):
                    verdicts.append(("faster than telea", image_name, mask_name,
                                     times[ALL_THREADS] < peers["telea"][1]))
                if image_name.endswith("1080p") and method == 4:
                    limit = SPEED_TARGETS_MS[mask_name]
                    verdicts.append(("under %d ms" % limit, image_name, mask_name, times[ALL_THREADS] < limit))
    print()
    print("targets (quality: PSNR and SSIM at or above the better peer, screenshot-like images only)")
    for target, image_name, mask_name, ok in verdicts:
        print("  %-20s %-21s %-10s %s" % (target, image_name, mask_name, "met" if ok else "MISSED"))


if __name__ == "__main__":
    main()
