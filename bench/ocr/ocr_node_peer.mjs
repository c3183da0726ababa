// The @gutenye/ocr-node peer: node ocr_node_peer.mjs <node_modules folder> <image> <repeats>
// Creates the engine once, recognises the image repeats times after one warm-up run, and prints
// one JSON line with the median wall time of a recognition (microseconds) and the text.
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [modules, image, repeatsText] = process.argv.slice(2);
const { default: Ocr } = await import(pathToFileURL(join(modules, '@gutenye/ocr-node/build/index.js')).href);
const ocr = await Ocr.create();
const repeats = Math.max(1, Number(repeatsText) || 1);
const times = [];
let text = '';
for (let i = 0; i <= repeats; ++i) {
  const started = process.hrtime.bigint();
  const lines = await ocr.detect(image);
  const us = Number(process.hrtime.bigint() - started) / 1000;
  if (i === 0) {
    text = lines.map((line) => line.text).join('\n') + '\n';
    continue;
  }
  times.push(us);
}
times.sort((a, b) => a - b);
console.log(JSON.stringify({ wall_us: Math.round(times[Math.floor(times.length / 2)]), text }));
