// Writes the emoji page's catalogue: svg/emoji_groups.json from emoji-test.txt of Debian's
// unicode-data 15.0, and one name file per interface language from the CLDR annotations.
//
//   mkdir -p /tmp/cldr && cd /tmp/cldr
//   npm pack cldr-annotations-full@49.0.0 cldr-annotations-derived-full@49.0.0   (check the SHA-256 in tools/third-party.txt)
//   mkdir full derived && tar xzf cldr-annotations-full-49.0.0.tgz -C full && tar xzf cldr-annotations-derived-full-49.0.0.tgz -C derived
//   node tools/unicode/gen_emoji_catalogue.mjs /usr/share/unicode/emoji/emoji-test.txt /tmp/cldr/full/package /tmp/cldr/derived/package
//
// Outputs resources/clipboard/svg/emoji_groups.json and resources/clipboard/svg/emoji_names/<code>.json
// (checked in).
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const [testFile, fullRoot, derivedRoot] = process.argv.slice(2);
if (!testFile || !fullRoot || !derivedRoot) {
    console.error('usage: gen_emoji_catalogue.mjs <emoji-test.txt> <cldr-annotations-full package> <cldr-annotations-derived-full package>');
    process.exit(2);
}
const out = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'resources', 'clipboard', 'svg');

// Groups without Component and Flags; only fully-qualified sequences; no skin-tone modifiers and
// no hair-style sequences (both are components); nothing newer than Emoji 13.1, which the colour
// fonts of the supported systems all draw.
const skippedGroups = new Set(['Component', 'Flags']);
const component = /[\u{1F3FB}-\u{1F3FF}\u{1F9B0}-\u{1F9B3}]/u;
const order = [];
const groups = {};
let group = null;
for (const line of readFileSync(testFile, 'utf8').split('\n')) {
    const header = line.match(/^# group: (.+)$/);
    if (header) {
        group = skippedGroups.has(header[1]) ? null : header[1];
        if (group) {
            order.push(group);
            groups[group] = [];
        }
        continue;
    }
    const entry = line.match(/^([0-9A-F ]+?)\s*; fully-qualified\s*# \S+ E(\d+)\.(\d+) /);
    if (!group || !entry)
        continue;
    if (Number(entry[2]) >= 14)
        continue;
    const emoji = String.fromCodePoint(...entry[1].split(' ').map((hex) => parseInt(hex, 16)));
    if (!component.test(emoji))
        groups[group].push(emoji);
}

const groupsJson = JSON.stringify({ order, groups });
writeFileSync(join(out, 'emoji_groups.json'), groupsJson);
const all = order.flatMap((name) => groups[name]);

// Both packages keep <folder>/<locale>/annotations.json with the table under <folder>.annotations.
const readAnnotations = (root, folder, locale) =>
    JSON.parse(readFileSync(join(root, folder, locale, 'annotations.json'), 'utf8'))[folder].annotations;

// Interface language code -> CLDR locale.
const languages = { zh: 'zh', zh_TW: 'zh-Hant', en: 'en', ja: 'ja', ko: 'ko' };
const missing = [];
for (const [code, locale] of Object.entries(languages)) {
    const tables = [readAnnotations(fullRoot, 'annotations', locale), readAnnotations(derivedRoot, 'annotationsDerived', locale)];
    const english = [readAnnotations(fullRoot, 'annotations', 'en'), readAnnotations(derivedRoot, 'annotationsDerived', 'en')];
    const find = (sets, emoji) => {
        for (const key of [emoji, emoji.replace(/\uFE0F/g, '')])
            for (const table of sets)
                if (table[key] && table[key].tts)
                    return table[key];
        return null;
    };
    const names = {};
    for (const emoji of all) {
        let entry = find(tables, emoji);
        if (!entry) {
            missing.push(`${code} ${emoji}`);
            entry = find(english, emoji) ?? { tts: [emoji], default: [] };
        }
        const name = entry.tts[0].replace(/\|/g, '/').trim();
        const keywords = (entry.default ?? []).map((k) => k.replace(/\|/g, '/').trim()).filter((k) => k && k !== name);
        names[emoji] = [name, ...new Set(keywords)].slice(0, 20).join('|');
    }
    writeFileSync(join(out, 'emoji_names', `${code}.json`), JSON.stringify({ cldr: '49', names }));
}
console.log(order.map((name) => `${name}: ${groups[name].length}`).join('\n'), `\nall: ${all.length}`);
if (missing.length)
    console.log(`names taken from English: ${missing.join(', ')}`);
