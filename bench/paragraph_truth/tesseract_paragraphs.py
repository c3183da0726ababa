#!/usr/bin/python3
"""The peer beside the paragraph grouping: tesseract's own paragraphs (hOCR ocr_par) on the
rendered pages. Each recognised word goes to the truth line that holds its centre; a paragraph of
tesseract is the set of truth lines its words fell into, and it counts when that set is exactly a
truth paragraph. Prints the share per set, as paragraph_truth_bench evaluate does.

  bench/paragraph_truth/tesseract_paragraphs.py TRUTH_DIR
"""
import glob
import json
import os
import re
import subprocess
import sys
from collections import defaultdict

BBOX = re.compile(r"bbox (\d+) (\d+) (\d+) (\d+)")


def paragraphs_of(image):
    """Word boxes per tesseract paragraph, from its hOCR."""
    out = subprocess.run(["tesseract", image, "stdout", "-l", "eng+chi_sim", "hocr"], capture_output=True,
                         text=True, timeout=300).stdout
    paragraphs = []
    for block in re.split(r"<p class='ocr_par'", out)[1:]:
        words = [tuple(map(int, m.groups())) for m in
                 (BBOX.search(w) for w in re.findall(r"<span class='ocrx_word'[^>]*>", block)) if m]
        if words:
            paragraphs.append(words)
    return paragraphs


def line_of(box, lines):
    cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
    for i, line in enumerate(lines):
        x0, y0, x1, y1 = line["rect"]
        if x0 - 2 <= cx <= x1 + 2 and y0 - 3 <= cy <= y1 + 3:
            return i
    return None


def share(path):
    with open(path, encoding="utf-8") as f:
        record = json.load(f)
    lines = record["lines"]
    truth = defaultdict(set)
    for i, line in enumerate(lines):
        truth[line["paragraph"]].add(i)
    truth = {frozenset(v) for v in truth.values()}
    found = set()
    for words in paragraphs_of(os.path.join(os.path.dirname(path), record["image"])):
        members = {line_of(w, lines) for w in words} - {None}
        if members:
            found.add(frozenset(members))
    return record["set"], len(truth & found) / max(1, len(truth))


def main():
    sums, counts = defaultdict(float), defaultdict(int)
    for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.json"))):
        kind, value = share(path)
        for key in (kind, "all"):
            sums[key] += value
            counts[key] += 1
    print(f"{'set':<10} {'pages':>6} {'tesseract':>10}")
    for key in sorted(sums):
        print(f"{key:<10} {counts[key]:>6} {100 * sums[key] / counts[key]:>9.1f}%")


if __name__ == "__main__":
    main()
