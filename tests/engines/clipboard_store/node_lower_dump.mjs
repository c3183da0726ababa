// Writes, for every code point whose toLowerCase() differs from itself, one line
// "<code point> <lower-case code points…>" in hexadecimal: the reference of the search-fold test.
import { writeFileSync } from 'node:fs';

const lines = [];
for (let cp = 0; cp <= 0x10ffff; ++cp) {
    if (cp >= 0xd800 && cp <= 0xdfff) continue;
    const lower = [...String.fromCodePoint(cp).toLowerCase()].map((ch) => ch.codePointAt(0));
    if (lower.length !== 1 || lower[0] !== cp) lines.push([cp, ...lower].map((v) => v.toString(16)).join(' '));
}
writeFileSync(process.argv[2], lines.join('\n') + '\n');
