"""Prints the OCR benchmark table from the files run.sh left in its work folder."""
import json
import pathlib
import re
import sys


def distance(a, b):
    """Levenshtein distance over code points."""
    previous = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        current = [i]
        for j, cb in enumerate(b, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (ca != cb)))
        previous = current
    return previous[-1]


def cer(truth, text, keep_spaces):
    """Character error rate of the lines in reading order; line breaks never count."""
    if keep_spaces:
        norm = lambda s: " ".join(" ".join(line.split()) for line in s.splitlines() if line.strip())
    else:
        norm = lambda s: re.sub(r"\s+", "", s)
    t, h = norm(truth), norm(text)
    return distance(t, h) / max(1, len(t))


def rss_mib(path):
    return int(path.read_text().split()[-1]) / 1024


work = pathlib.Path(sys.argv[1])
rows = []
for image in sorted(work.glob("*.png")):
    name = image.stem
    truth = (work / f"{name}.txt").read_text()
    ours = json.loads((work / f"{name}.ours").read_text())
    node = json.loads((work / f"{name}.node").read_text())
    tess_text = (work / f"{name}.tess.txt").read_text()
    tess_us = int((work / f"{name}.tess.us").read_text())
    share = (ours["wall_us"] - ours["infer_us"]) / max(1, ours["wall_us"])
    for engine, wall, text, rss, extra in [
        ("velqa", ours["wall_us"], ours["text"], rss_mib(work / f"{name}.ours.rss"),
         f"{ours['wall_us'] / max(1, node['wall_us']):.2f}x ocr-node (target <= 0.2), "
         f"inference {ours['infer_us'] / 1000:.0f} ms, pre/post {share:.1%} (target < 10%)"),
        ("ocr-node", node["wall_us"], node["text"], rss_mib(work / f"{name}.node.rss"), ""),
        ("tesseract", tess_us, tess_text, rss_mib(work / f"{name}.tess.txt.rss"), "whole process"),
    ]:
        rows.append((name, engine, wall / 1000, cer(truth, text, False), cer(truth, text, True), rss, extra))

header = ("image", "engine", "wall ms", "CER", "CER (spaces)", "peak MiB", "notes")
print("| " + " | ".join(header) + " |")
print("|" + "---|" * len(header))
for name, engine, wall, c, cs, rss, extra in rows:
    print(f"| {name} | {engine} | {wall:.0f} | {c:.2%} | {cs:.2%} | {rss:.0f} | {extra} |")

# The 3840x2160 document under affinity masks, beside the all-processor run above. velqa's text
# must not depend on how many processors it had.
masked = sorted(work.glob("cpus-*.ours"), key=lambda path: path.name)
if masked:
    large = json.loads((work / "screen_3840x2160.ours").read_text())
    large_node = json.loads((work / "screen_3840x2160.node").read_text())
    print()
    print("| processors | velqa ms | ocr-node ms | ratio | velqa text as with all processors |")
    print("|---|---|---|---|---|")
    for path in masked:
        cpus = path.name[len("cpus-"):-len(".ours")]
        ours = json.loads(path.read_text())
        node = json.loads((work / f"cpus-{cpus}.node").read_text())
        print(f"| taskset -c {cpus} | {ours['wall_us'] / 1000:.0f} | {node['wall_us'] / 1000:.0f} | "
              f"{ours['wall_us'] / max(1, node['wall_us']):.2f}x ocr-node | "
              f"{'yes' if ours['text'] == large['text'] else 'NO'} |")
    print(f"| all | {large['wall_us'] / 1000:.0f} | {large_node['wall_us'] / 1000:.0f} | "
          f"{large['wall_us'] / max(1, large_node['wall_us']):.2f}x ocr-node | yes |")
