"""Runs the benchmarks that carry the capture road's speed figures, each once, and prints one table:
figure, velqa, peer, floor, target and whether it is met. Every benchmark's own output is kept in
the log folder, so that a figure the table cannot read can still be looked up there.

Usage: run_all.py <build folder> <log folder> [benchmark name ...]   (default: every benchmark)

A peer is another program doing the same job, a floor the least the job can cost on this machine.
A figure whose benchmark did not run or printed no value shows "-" and "not measured"."""

import os
import pathlib
import re
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD = pathlib.Path(sys.argv[1]).resolve()
LOGS = pathlib.Path(sys.argv[2]).resolve()
ONLY = sys.argv[3:]
TIMEOUT_S = 1200

# name: the command that runs the benchmark from the source root.
BENCHMARKS = {
    "editor": [str(ROOT / "bench/editor/run.sh"), str(BUILD)],
    "oneshot": [str(ROOT / "bench/oneshot/run.sh"), str(BUILD)],
    "pin": [str(BUILD / "bench/pin_bench")],
    "companions": [str(ROOT / "bench/companions/run.sh"), str(BUILD)],
    "longstitch": [str(ROOT / "bench/longstitch/run.sh"), str(BUILD)],
    "gifrecorder": [str(ROOT / "bench/gifrecorder/run.sh"), str(BUILD)],
    "video_recorder": [str(ROOT / "bench/video_recorder/run.sh"), str(BUILD), "20"],
    "smart_erase": [str(ROOT / "bench/smart_erase/run.sh"), str(BUILD), "photo in window 1080p", "astronaut 1080p"],
    "ocr": [str(ROOT / "bench/ocr/run.sh")],
    "scan_code": [str(ROOT / "bench/scan_code/run.sh"), str(BUILD)],
    "theme_switch": [str(BUILD / "bench/theme_switch_bench")],
    "ocr_columns": [str(ROOT / "bench/ocr_columns/run.sh"), str(BUILD)],
    "ocr_screens": [str(ROOT / "bench/ocr_columns/run_screens.sh"), str(BUILD)],
    "in_place_translation": [str(BUILD / "bench/in_place_translation_bench")],
    "startup": [str(ROOT / "bench/startup/run.sh"), str(BUILD)],
    "resident_memory": [str(ROOT / "bench/resident_memory/run.sh"), str(BUILD)],
    "manage_dialog": [str(BUILD / "bench/manage_dialog_bench")],
    "pin_batch": [str(BUILD / "bench/pin_batch_bench")],
    "clipboard_big_item": [str(BUILD / "bench/clipboard_big_item_bench")],
    "text_pin": [str(BUILD / "bench/text_pin_bench")],
    "roads": [str(ROOT / "bench/roads/run.sh"), str(BUILD)],
}


def number(pattern, text, group=1):
    match = re.search(pattern, text, re.MULTILINE)
    return float(match.group(group)) if match else None


def ms(value):
    return "-" if value is None else "%.1f ms" % value


def verdict(ok):
    return "not measured" if ok is None else ("met" if ok else "NOT MET")


def all_of(*values):
    return None if any(v is None for v in values) else all(values)


def median_of(label):
    return r"^\s*" + re.escape(label) + r"\s+median\s+([0-9.]+) ms"


# Each parser takes the benchmark's output and gives (velqa, peer, floor, met).


def editor_hotkey(out):
    velqa = number(median_of("velqa (ctrl+1, XTest)"), out)
    peer = number(median_of("reference: flameshot gui (daemon up)"), out)
    return ms(velqa), ms(peer), "-", None if velqa is None else velqa < 60.0


def oneshot_row(label, out):
    # A row: the program, median ms, best ms, runs that counted.
    return number(r"^" + re.escape(label) + r"\s+([0-9.]+)\s+[0-9.]+\s+\d+/\d+", out)


def quick_save(out, label, share):
    velqa = oneshot_row(label, out)
    scrot, maim = oneshot_row("scrot", out), oneshot_row("maim", out)
    floor = oneshot_row("floor (xcb + libpng level 6)", out)
    peer = "scrot %s, maim %s" % (ms(scrot), ms(maim))
    return ms(velqa), peer, ms(floor), None if velqa is None or scrot is None else velqa <= share * scrot


def quick_save_alone(out):
    return quick_save(out, "velqa (no resident)", 1.0)


def quick_save_to_resident(out):
    return quick_save(out, "velqa (to its resident)", 0.5)


def editor_memory(out):
    image = number(r"desktop image ([0-9.]+) MB", out)
    growth = number(r"resident growth with the editor open ([0-9.]+) MB", out)
    ratio = number(r"MB \(([0-9.]+) x the image\)", out)
    after = number(r"after the session:? (-?[0-9.]+) MB above (?:the|its) start", out)
    velqa = "-" if growth is None else "%.1f MB (%.2fx), %.1f MB after" % (growth, ratio or 0.0, after or 0.0)
    floor = "-" if image is None else "image %.1f MB" % image
    met = None if ratio is None or after is None else ratio <= 1.3 and after <= 5.0
    return velqa, "-", floor, met


def pin_memory(out):
    # Screen content is what pins mostly hold and decides the target; noise, which packs worst, stands beside it.
    screen = number(r"screen content \(.*pins \(velqa\) \+([0-9.]+) MiB", out)
    noise = number(r"noise \(.*pins \(velqa\) \+([0-9.]+) MiB", out)
    floor = number(r"50 bare windows of that size \(floor\) \+([0-9.]+) MiB", out)
    velqa = "-" if screen is None else "+%.1f MiB screen content, +%s MiB noise" % (
        screen, "-" if noise is None else "%.1f" % noise)
    met = None if screen is None or floor is None else screen <= 1.1 * floor
    return velqa, "-", ("-" if floor is None else "+%.1f MiB" % floor), met


def clipboard_copy(out):
    velqa = number(r"^velqa quick capture release\s+(-?[0-9.]+)", out)
    floor = number(r"^velqa editor copy path\s+(-?[0-9.]+)", out)
    done = velqa is not None and floor is not None and velqa >= 0 and floor >= 0
    return ms(velqa), "-", "editor copy %s" % ms(floor), velqa <= floor if done else None


def stitching(out):
    def submit(kind):
        # The last line of a kind is its longest image.
        found = re.findall(r"^submit %s\s+(\d+) rows\s+median\s+([0-9.]+) ms\s+p99\s+([0-9.]+) ms" % kind, out,
                           re.MULTILINE)
        return tuple(map(float, found[-1])) if found else None

    periodic, ordinary = submit("periodic"), submit("ordinary")
    peers = re.findall(r"^matchTemplate\s+periodic\S*\s+median\s+([0-9.]+) ms", out, re.MULTILINE)
    peer = float(peers[-1]) if peers else None
    if periodic is None:
        return "-", ms(peer), "-", None
    rows, median, p99 = periodic
    velqa = "median %.1f ms, p99 %.1f ms at %d rows" % (median, p99, rows)
    floor = "-" if ordinary is None else "ordinary %.1f ms" % ordinary[1]
    return velqa, ("matchTemplate " + ms(peer)) if peer is not None else "-", floor, median < 16.0 and p99 < 33.0


def gif_playback(out):
    # The decoded-ahead table: present median, present p99, late ticks, frames a second decoded
    # ahead, bytes held. Within the tick: every tick finds a frame ready (at least 100 a second
    # decoded ahead) and presenting it stays well inside the tick.
    row = re.search(r"^playback ahead, 10 ms tick.*\n(?:.*\n)*?1080p -> 1600x900\s+([0-9.]+)\s+([0-9.]+)\s+"
                    r"([0-9]+)\s+([0-9.]+)", out, re.MULTILINE)
    if not row:
        return "-", "-", "tick 10 ms", None
    present, p99, ahead = float(row.group(1)), float(row.group(2)), float(row.group(4))
    shown = "present %.3f ms (p99 %.2f), %.0f frames/s ahead" % (present, p99, ahead)
    return shown, "-", "tick 10 ms (100 frames/s)", ahead >= 100.0 and p99 <= 10.0


def mp4_busy_server(out):
    # The busy-server table: cpu seconds, dropped slots, frames; velqa's default beside x11grab.
    def row(label):
        match = re.search(r"^" + re.escape(label) + r"\s+([0-9.]+)\s+([0-9?]+)\s", out, re.MULTILINE)
        return (float(match.group(1)), match.group(2)) if match else None

    velqa, peer = row("velqa default (shared memory)"), row("ffmpeg -f x11grab (same settings)")
    if velqa is None:
        return "-", "-", "-", None
    shown = "%.2f cpu s, %s dropped" % velqa
    peer_shown = "-" if peer is None else "x11grab %.2f cpu s, %s dropped" % peer
    met = None if peer is None or not velqa[1].isdigit() else velqa[1] == "0" and velqa[0] <= peer[0]
    return shown, peer_shown, "-", met


def smart_erase(out):
    # A velqa row: image, mask, method, three thread counts, PSNR, SSIM, ratio; the Telea row follows it.
    velqa, telea, met = [], [], []
    for match in re.finditer(r"^(.*1080p)\s+1000x400\s+velqa/\S+\s+[0-9.]+\s+[0-9.]+\s+([0-9.]+)\s.*\n"
                             r"\s+opencv/telea\s+([0-9.]+)", out, re.MULTILINE):
        ours, theirs = float(match.group(2)), float(match.group(3))
        velqa.append("%.0f" % ours)
        telea.append("%.0f" % theirs)
        met.append(ours <= theirs)
    if not velqa:
        return "-", "-", "-", None
    return " / ".join(velqa) + " ms", "Telea " + " / ".join(telea) + " ms", "-", all(met)


def save_all_pins(out):
    velqa = number(r"save all 50 of noise \(velqa\) ([0-9.]+) ms", out)
    floor = number(r"save all 50 of noise .*QImage::save of the same images \(floor\) ([0-9.]+) ms", out)
    return ms(velqa), "-", "QImage::save " + ms(floor), None if velqa is None or floor is None else velqa <= floor


def theme_switch(out):
    velqa = number(r"^velqa settings window\s+median ([0-9.]+) ms", out)
    peer = number(r"^plain Qt widget tree\s+median ([0-9.]+) ms", out)
    return ms(velqa), ms(peer), "-", None if velqa is None else velqa < 500


def ocr(out):
    # The table's velqa rows carry the ratio to ocr-node; the 3840x2160 document is the largest image.
    ratios = [(name, float(ratio)) for name, ratio in
              re.findall(r"^\| (\S+) \| velqa \| .*?\| ([0-9.]+)x ocr-node", out, re.MULTILINE)]
    large = [r for r in ratios if "3840" in r[0] or "4k" in r[0].lower()] or ratios[-1:]
    if not large:
        return "-", "-", "-", None
    name, ratio = large[0]
    # The same document under affinity masks: the target holds on each of them.
    masked = [(cpus, float(ratio)) for cpus, ratio in
              re.findall(r"^\| taskset -c (\S+) \| [0-9]+ \| [0-9]+ \| ([0-9.]+)x ocr-node", out, re.MULTILINE)]
    shown = "%.2fx ocr-node (%s)" % (ratio, name)
    if masked:
        shown += "; " + ", ".join("%.2fx on %s" % (r, cpus) for cpus, r in masked)
    return shown, "ocr-node", "-", all(r <= 0.2 for r in [ratio] + [r for _, r in masked])


def scan_code(out):
    # Rows: the program, median ms, best ms, codes read.
    def row(label):
        return number(r"^" + re.escape(label) + r"\s+([0-9.]+)\s+[0-9.]+\s+\d+", out)

    velqa = row("velqa scan_code gesture, release to window")
    zxing, zbar = row("ZXingReader, process"), row("zbarimg, process")
    decode = row("velqa decode_barcodes alone")
    peer = "ZXingReader %s, zbarimg %s" % (ms(zxing), ms(zbar))
    return ms(velqa), peer, "decode " + ms(decode), None if velqa is None or zxing is None else velqa <= 1.5 * zxing


def overlay_flush(out):
    # The row of 200 paragraphs: flush ms, interval ms, layer fill ms, plain drawing ms.
    match = re.search(r"^200\s+([0-9.]+)\s+([0-9]+)\s+([0-9.]+)\s+([0-9.]+)", out, re.MULTILINE)
    if not match:
        return "-", "-", "-", None
    flush, interval, _, plain = (float(v) for v in match.groups())
    return ms(flush), "plain QPainter " + ms(plain), "-", flush <= interval


def ocr_columns(out):
    velqa = number(r"^\s*velqa\s+([0-9.]+)", out)
    peer = number(r"^\s*tesseract\s+([0-9.]+)", out)
    shown = lambda v: "-" if v is None else "CER %.3f" % v
    return shown(velqa), "tesseract " + shown(peer), "-", None if velqa is None else velqa <= 0.05


def ocr_screens(out):
    # Each screen: its velqa row, then its tesseract row; the worst of each reader.
    velqa = [float(v) for v in re.findall(r"^\s*velqa\s+order CER ([0-9.]+)", out, re.MULTILINE)]
    peer = [float(v) for v in re.findall(r"^\s*tesseract\s+order CER ([0-9.]+)", out, re.MULTILINE)]
    worst = lambda values: "-" if not values else "worst CER %.4f" % max(values)
    ok = None if not velqa else max(velqa) <= 0.005
    return worst(velqa), "tesseract " + worst(peer), "-", ok


def idle_rss(out):
    # A row: the program, first and later start to the tray (ms), runs, RSS after the first and the later start.
    def later_rss(name):
        return number(r"^" + re.escape(name) + r"\s+[0-9.]+\s+[0-9.]+\s+\d+/\d+\s+[0-9.-]+\s+([0-9.-]+)", out)

    velqa, copyq, flameshot = later_rss("velqa"), later_rss("copyq"), later_rss("flameshot")
    bare = later_rss("velqa-ocr0")
    mb = lambda v: "-" if v is None else "%.1f MB" % v
    peer = "copyq %s, flameshot %s" % (mb(copyq), mb(flameshot))
    floor = "no OCR preload " + mb(bare)
    return mb(velqa), peer, floor, None if velqa is None or copyq is None else velqa <= 1.5 * copyq


def resident_at_rest(out):
    # A row: the program, then RSS and PSS (MB) at rest, then the further columns.
    def row(name):
        match = re.search(r"^" + re.escape(name) + r"\s+([0-9.-]+)\s+([0-9.-]+)\s", out, re.MULTILINE)
        return (float(match.group(1)), float(match.group(2))) if match else (None, None)

    velqa, copyq, floor = row("velqa"), row("copyq"), row("velqa-no-ocr")
    mb = lambda v: "-" if v[0] is None else "RSS %.1f MB, PSS %.1f MB" % v
    met = None if velqa[0] is None or copyq[0] is None else velqa[0] <= 1.5 * copyq[0]
    return mb(velqa), "copyq " + mb(copyq), "no OCR preload " + mb(floor), met


def manage_open(out):
    # A row: items, dialog ms, list ms, floor ms, ratio, store read, ids read. The target is the
    # list's (emptied, filled and painted as the floor is); the dialog's figure adds the forms.
    def row(items):
        match = re.search(r"^%d\s+([0-9.]+)\s+([0-9.]+)\s+([0-9.]+)\s+" % items, out, re.MULTILINE)
        return (float(match.group(2)), float(match.group(3))) if match else (None, None)

    small, large = row(10000), row(100000)
    if small[0] is None or large[0] is None:
        return "-", "-", "-", None
    velqa = "list %s (10k), %s (100k)" % (ms(small[0]), ms(large[0]))
    floor = "QListWidget %s, %s" % (ms(small[1]), ms(large[1]))
    return velqa, "-", floor, small[0] <= 2 * small[1] and large[0] <= 2 * large[1]


def big_item(out):
    big = number(r"^history window, 20 MB text on the first page\s+([0-9.]+) ms", out)
    plain = number(r"^history window, short texts only\s+([0-9.]+) ms", out)
    floor = number(r"^floor: plain QListWidget of the same rows\s+([0-9.]+) ms", out)
    if big is None or plain is None or floor is None:
        return "-", "-", "-", None
    return "%s (without it %s)" % (ms(big), ms(plain)), "-", "QListWidget %s" % ms(floor), big <= 2 * plain


def pin_batch(out):
    velqa = number(r"^velqa pin batch\s+([0-9.]+) ms", out)
    floor = number(r"^QLabel windows \(floor\)\s+([0-9.]+) ms", out)
    return ms(velqa), "-", "QLabel windows " + ms(floor), None if velqa is None else velqa < 16.0


def text_pin(label):
    def parse(out):
        row = r"^text pin of %s .*?: time to pin ([0-9.]+) ms \| peak RSS ([0-9.]+) MiB.*?zooming ([0-9.]+) ms.*?" \
              r"scrolling ([0-9.]+) ms.*?copy byte-identical (\w+)" % re.escape(label)
        match = re.search(row, out, re.MULTILINE)
        if not match:
            return "-", "-", "-", None
        to_pin, peak, zoom, scroll = (float(match.group(i)) for i in range(1, 5))
        same = match.group(5) == "yes"
        figure = "%s to pin, peak %.0f MiB, gaps zoom %s scroll %s, copy %s" % (
            ms(to_pin), peak, ms(zoom), ms(scroll), "identical" if same else "DIFFERS")
        return figure, "-", "-", peak < 1024 and zoom < 16.0 and scroll < 16.0 and same
    return parse


# figure, benchmark, target, parser
def road_row(label, out):
    # A row of the roads benchmark: the label, then "median N ms".
    return number(median_of(label), out)


def road_against(label, peer_label, share):
    # A road against its peer's process: at most share times the peer; beside them the floor, a
    # bare Qt Widgets program doing the same job, where the benchmark runs one for the road.
    def parse(out):
        velqa, peer = road_row("velqa " + label, out), road_row("peer: " + peer_label, out)
        floor = road_row("floor: bare Qt Widgets, " + label, out)
        met = None if velqa is None or peer is None else velqa <= share * peer
        return ms(velqa), ms(peer), "-" if floor is None else ms(floor), met
    return parse


def road_against_other_tree(label):
    # A road with no peer: at most the other tree's time when one was measured beside it
    # (VELQA_OTHER_TREE), else only the figure.
    def parse(out):
        velqa, other = road_row("velqa " + label, out), road_row("other tree " + label, out)
        met = None if velqa is None or other is None else velqa <= other
        return ms(velqa), ("other tree " + ms(other)) if other is not None else "-", "-", met
    return parse


SIX = "ZXingReader on the six codes' PNG, process"
ONE = "ZXingReader on the one code's PNG, process"
MAIM = "maim | xclip -t image/png, start to image/png"

FIGURES = [
    ("Ctrl+1 to the editor on screen", "editor", "median under 60 ms", editor_hotkey),
    ("quick_save --full, start to exit", "oneshot", "at most scrot's time", quick_save_alone),
    ("the same, handed to a resident", "oneshot", "at most half of scrot's time", quick_save_to_resident),
    ("resident growth, editor on 3840x2160", "editor", "<= 1.3x the image, <= 5 MB after", editor_memory),
    ("50 pins of 1280x720", "pin", "<= 1.1x the bare windows", pin_memory),
    ("quick capture to clipboard, 640x400", "companions", "<= the editor's copy path", clipboard_copy),
    ("stitching, periodic, 50k rows", "longstitch", "median < 16 ms, p99 < 33 ms", stitching),
    ("GIF playback 1080p -> 1600x900", "gifrecorder", "within the 10 ms tick", gif_playback),
    ("MP4 1080p30 on a busy X server", "video_recorder", "no drops, <= x11grab's cpu", mp4_busy_server),
    ("smart erase 1000x400 on 1080p", "smart_erase", "<= Telea's time", smart_erase),
    ("save all 50 pins", "pin", "<= the floor", save_all_pins),
    ("OCR of a 3840x2160 document", "ocr", "<= 0.2x ocr-node", ocr),
    ("scan code of six codes, request to window", "scan_code", "<= 1.5x ZXingReader's process", scan_code),
    ("theme switch, dark to light, to first frame", "theme_switch", "under 500 ms", theme_switch),
    ("OCR reading order, two-column page", "ocr_columns", "CER <= 0.05", ocr_columns),
    ("OCR reading order, 3840x2160 screens of 12-14 px print", "ocr_screens", "CER <= 0.005 on each",
     ocr_screens),
    ("in-place translation flush, 200 paragraphs", "in_place_translation", "within the 33 ms interval",
     overlay_flush),
    ("idle RSS after a later start", "startup", "<= 1.5x copyq", idle_rss),
    ("resident at rest after the warm-ups", "resident_memory", "RSS <= 1.5x copyq", resident_at_rest),
    ("manage dialog opens a group", "manage_dialog", "within 2x the floor", manage_open),
    ("longest GUI gap, 15 image pins", "pin_batch", "under 16 ms", pin_batch),
    ("history window shown, 20 MB text on page 1", "clipboard_big_item", "within 2x without it", big_item),
    ("text pin of a 5 MB log", "text_pin", "RSS < 1 GiB, gaps < 16 ms, copy same", text_pin("a 5 MB log")),
    ("six codes, editor release to window", "roads", "<= 2x ZXingReader's process",
     road_against("editor scan_code, six codes, release to window", SIX, 2.0)),
    ("one code, editor release to clipboard", "roads", "<= 2x ZXingReader's process",
     road_against("editor scan_code, one code, release to clipboard", ONE, 2.0)),
    ("scan_code --region to a resident, start to window", "roads", "<= 3x ZXingReader's process",
     road_against("to its resident scan_code --region, start to window", SIX, 3.0)),
    ("one-shot scan_code --region, start to window", "roads", "<= 3x ZXingReader's process",
     road_against("one-shot scan_code --region, start to window", SIX, 3.0)),
    ("one-shot copy --region, start to image/png", "roads", "<= 1.5x maim | xclip",
     road_against("one-shot copy --region, start to image/png", MAIM, 1.5)),
    ("ocr --region to a resident, start to window", "roads", "<= the other tree",
     road_against_other_tree("to its resident ocr --region, start to window")),
    ("one-shot ocr --region, start to window", "roads", "<= the other tree",
     road_against_other_tree("one-shot ocr --region, start to window")),
    ("first request of a resident, scan_code --region to window", "roads", "<= 3x ZXingReader's process",
     road_against("first request, scan_code --region, start to window", SIX, 3.0)),
    ("first request of a resident, editor six codes to window", "roads", "<= 2x ZXingReader's process",
     road_against("first request, editor six codes, release to window", SIX, 2.0)),
    ("a resident's start to its tray icon", "roads", "<= 1.5x copyq",
     road_against("start to tray icon", "copyq, start to tray icon", 1.5)),
    ("text pin of a 50 MB text", "text_pin", "RSS < 1 GiB, gaps < 16 ms, copy same", text_pin("a 50 MB text")),
]


def run(name):
    log = LOGS / (name + ".txt")
    start = time.monotonic()
    try:
        done = subprocess.run(BENCHMARKS[name], cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, timeout=TIMEOUT_S, env=dict(os.environ, VELQA_BENCH_BUILD=str(BUILD)),
                              check=False)
        out, status = done.stdout, "exit %d" % done.returncode
    except subprocess.TimeoutExpired as expired:
        out = expired.stdout.decode() if isinstance(expired.stdout, bytes) else (expired.stdout or "")
        status = "timed out after %d s" % TIMEOUT_S
    except OSError as error:
        out, status = "", "did not start: %s" % error
    log.write_text(out)
    print("  %-12s %-24s %6.0f s  %s" % (name, status, time.monotonic() - start, log), file=sys.stderr, flush=True)
    return out


def main():
    LOGS.mkdir(parents=True, exist_ok=True)
    wanted = [name for name in BENCHMARKS if not ONLY or name in ONLY]
    print("running %s (logs in %s)" % (", ".join(wanted), LOGS), file=sys.stderr, flush=True)
    outputs = {name: run(name) for name in wanted}
    rows = [("figure", "velqa", "peer", "floor", "target", "met")]
    for figure, bench, target, parse in FIGURES:
        if bench not in outputs:
            rows.append((figure, "-", "-", "-", target, "not run"))
            continue
        velqa, peer, floor, met = parse(outputs[bench])
        rows.append((figure, velqa, peer, floor, target, verdict(met)))
    widths = [max(len(row[i]) for row in rows) for i in range(len(rows[0]))]
    for k, row in enumerate(rows):
        print("| " + " | ".join(cell.ljust(widths[i]) for i, cell in enumerate(row)) + " |")
        if k == 0:
            print("|" + "|".join("-" * (w + 2) for w in widths) + "|")


if __name__ == "__main__":
    main()
