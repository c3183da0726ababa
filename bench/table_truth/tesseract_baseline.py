#!/usr/bin/python3
"""The baseline beside the table builder: tesseract's word boxes (tesseract ... tsv), rows by its
own lines, columns by the gaps in the projection of all words onto the x axis; the grid is exact
when every truth cell (without spans) holds the words that fall into it and nothing else.

  bench/table_truth/tesseract_baseline.py TRUTH_DIR
"""
import csv
import glob
import json
import os
import re
import subprocess
import sys
from collections import defaultdict


def words_of(image):
    out = subprocess.run(["tesseract", image, "stdout", "-l", "eng", "tsv"], capture_output=True, text=True,
                         timeout=120).stdout
    rows = csv.DictReader(out.splitlines(), delimiter="\t", quoting=csv.QUOTE_NONE)
    return [r for r in rows if r.get("level") == "5" and r["text"].strip()]


def grid_of(words, gap):
    xs = sorted((int(w["left"]), int(w["left"]) + int(w["width"])) for w in words)
    cuts, right = [], None
    for left, r in xs:
        if right is not None and left - right > gap:
            cuts.append((right + left) / 2)
        right = r if right is None else max(right, r)
    lines = defaultdict(list)
    for w in words:
        lines[(w["block_num"], w["par_num"], w["line_num"])].append(w)
    ordered = sorted(lines.values(), key=lambda ws: min(int(w["top"]) for w in ws))
    grid = []
    for ws in ordered:
        row = [""] * (len(cuts) + 1)
        for w in sorted(ws, key=lambda w: int(w["left"])):
            c = sum(1 for x in cuts if int(w["left"]) > x)
            row[c] += w["text"]
        grid.append(row)
    return grid


def squeezed(text):
    return re.sub(r"\s+", "", text)


def main():
    per_set = defaultdict(lambda: [0, 0])
    for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.json"))):
        truth = json.load(open(path, encoding="utf-8"))
        words = words_of(os.path.join(sys.argv[1], truth["image"]))
        heights = sorted(int(w["height"]) for w in words) or [10]
        grid = grid_of(words, heights[len(heights) // 2])
        expected = [[""] * truth["cols"] for _ in range(truth["rows"])]
        for cell in truth["cells"]:
            expected[cell["row"]][cell["col"]] = squeezed(cell["text"])
        body = [[squeezed(t) for t in row] for row in grid]
        hit = any(body[i:i + truth["rows"]] == expected for i in range(len(body) - truth["rows"] + 1))
        per_set[truth["set"]][0] += 1 if hit else 0
        per_set[truth["set"]][1] += 1
    print("set\ttesseract_exact\ttables\tshare")
    for name, (hits, count) in sorted(per_set.items()):
        print(f"{name}\t{hits}\t{count}\t{100 * hits / max(count, 1):.1f}%")


if __name__ == "__main__":
    main()
