// The JS peer: better-sqlite3 on the same history with a folded contains function of its own
// (toLowerCase, final sigma as sigma), the same page statement, medians over the same runs.
import { createRequire } from 'node:module';

const [modules, path, runs] = [process.argv[2], process.argv[3], Number(process.argv[4] ?? 20)];
const Database = createRequire(modules + '/')('better-sqlite3');
const db = new Database(path, { readonly: true });
const fold = (text) => text.toLowerCase().replaceAll('ς', 'σ');
db.function('contains_folded', { deterministic: true }, (text, needle) =>
    typeof text === 'string' && fold(text).includes(needle) ? 1 : 0);
const page = db.prepare(
    'SELECT id, title, content, html_content, content_type, image_id, thumbnail, is_pinned, paste_count, source_app, ' +
    "char_count, created_at, updated_at, COALESCE(sub_kind, ''), group_id FROM clipboard " +
    'WHERE (contains_folded(content, ?) OR contains_folded(title, ?)) ORDER BY is_pinned DESC, item_order DESC LIMIT 38 OFFSET 0');
const median = (work) => {
    const times = [];
    for (let k = 0; k < runs; ++k) {
        const start = process.hrtime.bigint();
        work();
        times.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    return times.sort((a, b) => a - b)[Math.floor(times.length / 2)];
};
const run = (needle) => JSON.stringify(page.all(fold(needle), fold(needle)));
run('Data');
const pad = (ms) => ms.toFixed(2).padStart(8);
console.log(`better-sqlite3 first page "Data"    ${pad(median(() => run('Data')))} ms`);
console.log(`better-sqlite3 no match "zqxvj"     ${pad(median(() => run('zqxvj')))} ms`);
console.log(`better-sqlite3 no match "ωmega zqx" ${pad(median(() => run('ωmega zqx')))} ms`);
