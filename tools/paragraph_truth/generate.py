#!/usr/bin/python3
"""Ground truth for the paragraph grouping's link trees: pages of known paragraphs rendered in
headless Chromium.

Writes, for every page, a screenshot and a JSON record of its lines: each line box of each text
run (Range.getClientRects over its words), with the paragraph it belongs to, so that the runs can
stand in for recognised lines. The sets: prose (wrapped paragraphs, headings, first-line indents,
centred and justified text), lists (bullets and numbers boxed apart from their text, or inline),
columns (two or three columns side by side), forms (labels with values in a grid), CJK prose, and
mixed pages, at device scales 1 and 1.5.

  tools/paragraph_truth/generate.py OUT_DIR [--pages N] [--seed S]

Seeded (SEED below for training, another seed for a held-out set): the same command writes the
same pages.
"""
import argparse
import json
import os
import random

import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "table_truth"))
from generate import driver_at  # noqa: E402

SEED = 20261218
SETS = ["prose", "lists", "columns", "forms", "cjk", "mixed"]
SCALES = [1, 1.5]
WORDS = ("the of and a to in is was that for it with as his on be at by had are but from or have an they which one "
         "you were her all she there would their we him been has when who will more no if out so said what up its "
         "about into than them can only other new some could time these two may then do first any my now such like "
         "our over man me even most made after also did many before must through back years where much your way "
         "well down should because each just those people how too little state good very make world still own see "
         "men work long get here between both life being under never day same another know while last might us "
         "great old year off come since against go came right used take three").split()
CJK = "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处理府研质"
CAPITALS = ["Introduction", "Overview", "Results", "Method", "Summary", "Background", "Notes", "Contents"]
LABELS = ["Name", "Address", "Phone", "Email", "Date", "Order", "Total", "Status", "Account", "City"]
CJK_LABELS = ["姓名", "地址", "电话", "日期", "金额", "状态"]
BULLETS = ["\u2022", "\u25cf", "\u25a0", "\u25e6", "-", "*", "\u2605", "\u2713"]

# One line box of a text node is one run; its paragraph is the nearest element with data-p.
COLLECT = r"""
const rect = r => [r.left, r.top, r.right, r.bottom];
const isCjk = ch => /[\u3040-\u30ff\u3400-\u9fff\uf900-\ufaff\uff00-\uffef]/.test(ch);
const lines = [];
const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
for (let node = walker.nextNode(); node; node = walker.nextNode()) {
  const owner = node.parentElement.closest('[data-p]');
  if (!owner) continue;
  const text = node.textContent;
  const pattern = /[\u3040-\u30ff\u3400-\u9fff\uf900-\ufaff\uff00-\uffef]|[^\s\u3040-\u30ff\u3400-\u9fff\uf900-\ufaff\uff00-\uffef]+/g;
  let run = null;
  for (let m = pattern.exec(text); m; m = pattern.exec(text)) {
    const range = document.createRange();
    range.setStart(node, m.index); range.setEnd(node, m.index + m[0].length);
    const rs = range.getClientRects();
    if (!rs.length) continue;
    const w = {text: m[0], rect: rect(rs[0])};
    if (run && Math.abs(w.rect[1] - run.rect[1]) < 2) {
      const sep = isCjk(run.text.slice(-1)) || isCjk(w.text[0]) ? '' : ' ';
      run.text += sep + w.text;
      run.rect = [Math.min(run.rect[0], w.rect[0]), Math.min(run.rect[1], w.rect[1]),
                  Math.max(run.rect[2], w.rect[2]), Math.max(run.rect[3], w.rect[3])];
    } else {
      if (run) lines.push(run);
      run = {text: w.text, rect: w.rect.slice(), paragraph: Number(owner.dataset.p),
             marker: node.parentElement.classList.contains('marker')};
    }
  }
  if (run) lines.push(run);
}
return {lines};
"""


class Page:
    def __init__(self, rng):
        self.rng = rng
        self.next = 0

    def pid(self):
        self.next += 1
        return self.next

    def sentence(self, cjk=False):
        r = self.rng
        if cjk:
            return "".join(r.choice(CJK) for _ in range(r.randint(8, 30))) + r.choice("。。，！？；")
        words = [r.choice(WORDS) for _ in range(r.randint(5, 18))]
        words[0] = words[0].capitalize()
        return " ".join(words) + r.choice("..........,;:!?")

    def paragraph(self, cjk=False, style=""):
        text = "".join(self.sentence(cjk) for _ in range(self.rng.randint(1, 6))) if cjk else \
            " ".join(self.sentence() for _ in range(self.rng.randint(1, 5)))
        return f'<p data-p="{self.pid()}" style="{style}">{text}</p>'

    def heading(self, cjk=False):
        r = self.rng
        text = "".join(r.choice(CJK) for _ in range(r.randint(2, 6))) if cjk else \
            r.choice([r.choice(CAPITALS), f"{r.randint(1, 9)}. {r.choice(CAPITALS)}",
                      " ".join(w.capitalize() for w in r.sample(WORDS, r.randint(2, 5)))])
        size = r.choice([18, 20, 24, 28])
        return f'<div data-p="{self.pid()}" style="font-size:{size}px;font-weight:bold;margin:14px 0 6px">{text}</div>'

    def list_block(self, cjk=False):
        r = self.rng
        numbered = r.random() < 0.5
        boxed = r.random() < 0.6  # the marker its own run, apart from the text
        items = []
        for k in range(r.randint(2, 7)):
            marker = f"{k + 1}." if numbered else r.choice(BULLETS)
            body = self.sentence(cjk) if r.random() < 0.6 else " ".join(self.sentence(cjk) for _ in range(2))
            p = self.pid()
            if boxed:
                items.append(f'<div data-p="{p}" style="display:flex;gap:{r.randint(6, 14)}px;margin:3px 0">'
                             f'<span class="marker">{marker}</span><span>{body}</span></div>')
            else:
                items.append(f'<div data-p="{p}" style="margin:3px 0">{marker} {body}</div>')
        return "".join(items)

    def form(self, cjk=False):
        r = self.rng
        rows = []
        for _ in range(r.randint(3, 8)):
            label = r.choice(CJK_LABELS if cjk else LABELS)
            value = "".join(r.choice(CJK) for _ in range(r.randint(2, 8))) if cjk else \
                " ".join(r.choice(WORDS) for _ in range(r.randint(1, 4)))
            rows.append(f'<div style="display:grid;grid-template-columns:{r.randint(90, 160)}px 1fr;margin:4px 0">'
                        f'<span data-p="{self.pid()}">{label}</span><span data-p="{self.pid()}">{value}</span></div>')
        return "".join(rows)

    def block(self, kind):
        r = self.rng
        cjk = kind == "cjk" or (kind == "mixed" and r.random() < 0.3)
        align = r.choice(["left", "left", "left", "justify", "center"])
        indent = f"text-indent:{r.choice([0, 0, 2, 4])}em;" if align != "center" else ""
        margin = f"margin:{r.choice([4, 8, 12, 16, 20])}px 0;"
        choice = r.random()
        if kind == "lists" and choice < 0.6 or kind == "mixed" and choice < 0.2:
            return self.list_block(cjk)
        if kind == "forms" and choice < 0.6 or kind == "mixed" and choice < 0.35:
            return self.form(cjk)
        if choice < 0.75:
            return self.paragraph(cjk, f"text-align:{align};{indent}{margin}")
        return self.heading(cjk)

    def html(self, kind):
        r = self.rng
        size = r.choice([12, 13, 14, 15, 16, 18])
        height = r.choice([1.15, 1.3, 1.45, 1.6, 1.8])
        width = r.randint(320, 900)
        family = r.choice(["'Noto Sans','Noto Sans CJK SC'", "'DejaVu Serif','Noto Serif CJK SC'",
                           "'DejaVu Sans','Noto Sans CJK SC'"])
        columns = kind == "columns" or (kind == "mixed" and r.random() < 0.3)
        style = (f"<style>body{{margin:24px;font-family:{family},sans-serif;font-size:{size}px;line-height:{height};"
                 f"background:#fff;width:{width * (2 if columns else 1)}px}} p{{margin:0}}"
                 f".cols{{display:flex;gap:{r.randint(24, 60)}px}} .cols>div{{flex:1}}</style>")
        blocks = [self.block(kind) for _ in range(r.randint(3, 8))]
        if columns:
            count = r.choice([2, 2, 3])
            per = max(1, len(blocks) // count)
            body = '<div class="cols">' + "".join(
                "<div>" + "".join(blocks[i:i + per]) + "</div>" for i in range(0, len(blocks), per)) + "</div>"
        else:
            body = "".join(blocks)
        return f"<html><head><meta charset='utf-8'>{style}</head><body>{body}</body></html>"


def detector_box(rect, rng):
    """A line box as a text detector draws it: tighter than the font's box, edges a little off."""
    x0, y0, x1, y1 = rect
    h = y1 - y0
    return [x0 + rng.uniform(-2, 2), y0 + h * rng.uniform(0.04, 0.14), x1 + rng.uniform(-2, 2),
            y1 - h * rng.uniform(0.04, 0.14)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--pages", type=int, default=20, help="pages per set and scale")
    parser.add_argument("--seed", type=int, default=SEED)
    parser.add_argument("--no-images", action="store_true", help="write the JSON records only")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    rng = random.Random(args.seed)
    pages = [(kind, i, Page(rng).html(kind)) for kind in SETS for i in range(args.pages)]
    jitter = random.Random(args.seed + 1)
    for scale in SCALES:
        driver = driver_at(scale, "2000,1400")
        try:
            for kind, i, html in pages:
                name = f"{kind}-{i:03d}-x{scale}"
                path = os.path.abspath(os.path.join(args.out, name + ".html"))
                with open(path, "w", encoding="utf-8") as f:
                    f.write(html)
                driver.get("file://" + path)
                record = driver.execute_script(COLLECT)
                if not args.no_images:
                    driver.save_screenshot(os.path.join(args.out, name + ".png"))
                for line in record["lines"]:
                    line["rect"] = detector_box([v * scale for v in line["rect"]], jitter)  # screenshot pixels
                record.update({"set": kind, "scale": scale, "image": name + ".png"})
                with open(os.path.join(args.out, name + ".json"), "w", encoding="utf-8") as f:
                    json.dump(record, f, ensure_ascii=False)
        finally:
            driver.quit()


if __name__ == "__main__":
    main()
