#!/usr/bin/python3
"""Ground truth for the table builder's trained trees: HTML tables rendered in headless Chromium.

Writes, for every table, a screenshot and a JSON record of each cell's box
(getBoundingClientRect) with its grid place and spans, the caption's and the note's boxes, and
each text run's box with its words (Range.getClientRects), so that the runs can stand in for
recognised lines. The sets: ruled, plain (unruled), dashed rules, spans, CJK, numbers, each also
with a caption above and a note below and with page text around, at device scales 1 and 1.5.

  tools/table_truth/generate.py OUT_DIR [--tables N] [--seed S]

The generator is seeded (SEED below for training, another seed for a held-out set): the same
command writes the same tables.
"""
import argparse
import json
import os
import random

from selenium import webdriver
from selenium.webdriver.chrome.options import Options

SEED = 20261218
SETS = ["ruled", "plain", "dashed", "spans", "cjk", "numbers"]
SCALES = [1, 1.5]
LATIN = ["alpha", "beta", "gamma", "delta", "total", "count", "price", "item", "name", "region",
         "north", "south", "east", "west", "apple", "pear", "plum", "cherry", "size", "weight"]
CJK = ["名称", "数量", "价格", "合计", "地区", "北部", "南部", "苹果", "梨子", "备注", "项目", "重量"]
CAPTIONS = ["Table 1. Sales by region", "Table 2: Fruit prices", "表 3 各地区销量"]
NOTES = ["Note: prices include tax.", "Source: company report", "注：单位为元"]
# Page text around the table that is neither caption nor note.
PROSE = ["Quarterly overview of the regional offices", "The figures below were collected in March",
         "See the appendix for the method used", "本页汇总了各地区的数据", "Continued on the next page"]

# Collects cells, caption, note and runs. A run is the words of one text node on one line box.
COLLECT = r"""
const rect = r => [r.left, r.top, r.right, r.bottom];
const table = document.querySelector('table');
const cells = [];
const taken = [];
table.querySelectorAll('tr').forEach((tr, r) => {
  let c = 0;
  tr.querySelectorAll('td,th').forEach(td => {
    while (taken[r] && taken[r][c]) c++;
    const rs = td.rowSpan || 1, cs = td.colSpan || 1;
    for (let i = 0; i < rs; i++) for (let j = 0; j < cs; j++) {
      taken[r + i] = taken[r + i] || []; taken[r + i][c + j] = true;
    }
    cells.push({row: r, col: c, row_span: rs, col_span: cs, text: td.innerText.trim(),
                rect: rect(td.getBoundingClientRect())});
    c += cs;
  });
});
const runs = [];
const isCjk = ch => /[\u3040-\u30ff\u3400-\u9fff\uf900-\ufaff\uff00-\uffef]/.test(ch);
const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
for (let node = walker.nextNode(); node; node = walker.nextNode()) {
  const text = node.textContent;
  const words = [];
  const pattern = /[\u3040-\u30ff\u3400-\u9fff\uf900-\ufaff\uff00-\uffef]|[^\s\u3040-\u30ff\u3400-\u9fff\uf900-\ufaff\uff00-\uffef]+/g;
  for (let m = pattern.exec(text); m; m = pattern.exec(text)) {
    const range = document.createRange();
    range.setStart(node, m.index); range.setEnd(node, m.index + m[0].length);
    const rs = range.getClientRects();
    if (rs.length) words.push({text: m[0], rect: rect(rs[0])});
  }
  let run = null;
  for (const w of words) {
    if (run && Math.abs(w.rect[1] - run.rect[1]) < 2) {
      const sep = isCjk(run.text.slice(-1)) || isCjk(w.text[0]) ? '' : ' ';
      run.text += sep + w.text;
      run.rect = [Math.min(run.rect[0], w.rect[0]), Math.min(run.rect[1], w.rect[1]),
                  Math.max(run.rect[2], w.rect[2]), Math.max(run.rect[3], w.rect[3])];
      run.words.push(w);
    } else {
      if (run) runs.push(run);
      run = {text: w.text, rect: w.rect.slice(), words: [w]};
    }
  }
  if (run) runs.push(run);
}
const box = id => { const e = document.getElementById(id); return e ? rect(e.getBoundingClientRect()) : null; };
return {cells, runs, caption_rect: box('caption'), note_rect: box('note'),
        rows: taken.length, cols: Math.max(...taken.map(r => r.length))};
"""


def word(rng, kind):
    if kind == "cjk":
        return "".join(rng.choice(CJK) for _ in range(rng.randint(1, 2)))
    if kind == "numbers" or rng.random() < 0.3:
        value = rng.uniform(0, 99999)
        return rng.choice([f"{value:,.2f}", f"{int(value)}", f"{value / 1000:.1f}%", f"-{int(value) % 500}"])
    return " ".join(rng.choice(LATIN) for _ in range(rng.randint(1, 2)))


def table_html(rng, kind, with_caption, with_note):
    rows, cols = rng.randint(3, 8), rng.randint(2, 6)
    border = {"ruled": "1px solid #000", "dashed": "1px dashed #000", "spans": "1px solid #444"}.get(kind, "none")
    if kind in ("cjk", "numbers") and rng.random() < 0.5:
        border = "1px solid #000"
    pad = rng.randint(4, 12)
    size = rng.choice([13, 14, 15, 16, 18])
    style = (f"<style>body{{margin:24px;font-family:'Noto Sans','Noto Sans CJK SC',sans-serif;font-size:{size}px;"
             f"background:#fff}} table{{border-collapse:collapse}} td{{border:{border};padding:{pad}px {pad * 2}px;"
             f"white-space:nowrap}} #caption,#note{{margin:8px 0}}</style>")
    taken = [[False] * cols for _ in range(rows)]
    body = []
    for r in range(rows):
        cells = []
        for c in range(cols):
            if taken[r][c]:
                continue
            rs = cs = 1
            if kind == "spans" and rng.random() < 0.15:
                cs = rng.randint(1, cols - c)
                while c + cs > cols or any(taken[r][c + k] for k in range(cs)):
                    cs -= 1
                rs = rng.randint(1, min(3, rows - r))
            for i in range(rs):
                for j in range(cs):
                    taken[r + i][c + j] = True
            attrs = (f' rowspan="{rs}"' if rs > 1 else "") + (f' colspan="{cs}"' if cs > 1 else "")
            cells.append(f"<td{attrs}>{word(rng, kind)}</td>")
        body.append("<tr>" + "".join(cells) + "</tr>")
    caption = f'<div id="caption">{rng.choice(CAPTIONS)}</div>' if with_caption else ""
    note = f'<div id="note">{rng.choice(NOTES)}</div>' if with_note else ""
    before = f'<p style="margin:0 0 {rng.randint(16, 48)}px">{rng.choice(PROSE)}</p>' if rng.random() < 0.4 else ""
    after = f'<p style="margin:{rng.randint(16, 48)}px 0 0">{rng.choice(PROSE)}</p>' if rng.random() < 0.4 else ""
    return (f"<html><head><meta charset='utf-8'>{style}</head><body>{before}{caption}<table>{''.join(body)}</table>"
            f"{note}{after}</body></html>")


def driver_at(scale, window="1400,1000"):
    options = Options()
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                f"--force-device-scale-factor={scale}", f"--window-size={window}"):
        options.add_argument(arg)
    return webdriver.Chrome(options=options)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--tables", type=int, default=20, help="tables per set and scale")
    parser.add_argument("--seed", type=int, default=SEED)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    rng = random.Random(args.seed)
    pages = []
    for kind in SETS:
        for i in range(args.tables):
            pages.append((kind, i, table_html(rng, kind, i % 3 == 1, i % 4 == 2)))
    for scale in SCALES:
        driver = driver_at(scale)
        try:
            for kind, i, html in pages:
                name = f"{kind}-{i:03d}-x{scale}"
                path = os.path.abspath(os.path.join(args.out, name + ".html"))
                with open(path, "w", encoding="utf-8") as f:
                    f.write(html)
                driver.get("file://" + path)
                record = driver.execute_script(COLLECT)
                driver.save_screenshot(os.path.join(args.out, name + ".png"))
                # CSS pixels to screenshot pixels.
                for item in record["cells"] + record["runs"] + [w for r in record["runs"] for w in r["words"]]:
                    item["rect"] = [v * scale for v in item["rect"]]
                for key in ("caption_rect", "note_rect"):
                    if record[key]:
                        record[key] = [v * scale for v in record[key]]
                record.update({"set": kind, "scale": scale, "image": name + ".png"})
                with open(os.path.join(args.out, name + ".json"), "w", encoding="utf-8") as f:
                    json.dump(record, f, ensure_ascii=False)
        finally:
            driver.quit()


if __name__ == "__main__":
    main()
