// The playground in a real browser: the system's Chromium, driven by
// playwright-core, loads the page from a local server on 127.0.0.1.
//
//   node tests/browser_test.js <page-dir> <native-bin-dir> [<artefact-dir>]
//
// It builds the example program in the page and checks that main.hex is byte
// for byte the native build's, runs it to exit status 239 and reads the
// registers in the page, checks that an error links to its line, and keeps a
// screenshot in the artefact folder. Chromium is found on PATH (chromium,
// chromium-browser, google-chrome) or through the CHROMIUM setting.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { chromium } = require('playwright-core');

const [pageDir, nativeBin, artefacts = path.join(os.tmpdir(), 'tvkit-playground-artefacts')] = process.argv.slice(2);
if (!pageDir || !nativeBin) {
  console.error('usage: node tests/browser_test.js <page-dir> <native-bin-dir> [<artefact-dir>]');
  process.exit(2);
}
const repo = path.resolve(__dirname, '..', '..');

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
      const p = path.join(dir, name);
      try { fs.accessSync(p, fs.constants.X_OK); return p; } catch (e) { /* next */ }
    }
  }
  return null;
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
function serve(dir) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const file = path.join(dir, path.normalize(decodeURIComponent(url.pathname)).replace(/^([/\\])+/, '') || 'index.html');
    if (!file.startsWith(path.resolve(dir))) { res.writeHead(403); res.end(); return; }
    fs.readFile(fs.existsSync(file) && fs.statSync(file).isDirectory() ? path.join(file, 'index.html') : file, (err, data) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

// The native build of the example, for the byte-for-byte comparison.
function nativeExample() {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'tvkit-native-'));
  execFileSync('sh', [path.join(repo, 'examples', 'build.sh'), nativeBin, out], { stdio: 'ignore' });
  return fs.readFileSync(path.join(out, 'main.hex'));
}

(async () => {
  const executablePath = findChromium();
  if (!executablePath) { console.log('skipped: no Chromium on PATH (set CHROMIUM to its path)'); process.exit(0); }
  fs.mkdirSync(artefacts, { recursive: true });
  const server = await serve(path.resolve(pageDir));
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  try {
    const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
    const requests = [];
    page.on('request', (r) => requests.push(r.url()));
    page.on('pageerror', (e) => { console.log('page error:', e.message); failures++; });
    await page.goto(base + 'index.html');
    await page.waitForFunction(() => window.tvkit && window.TVKIT_EXAMPLES && window.tvkitPlayground);

    // 1. The example, built through the page's API, is byte for byte the native build.
    const hex = await page.evaluate(async () => {
      const ex = window.TVKIT_EXAMPLES.find((e) => e.id === 'library');
      let folder = {};
      for (const [n, t] of Object.entries(ex.files)) folder[n] = new TextEncoder().encode(t.replace(/\n/g, '\r\n'));
      for (const line of ex.build) {
        if (line.includes('>')) continue;
        const [program, ...args] = line.split(/\s+/);
        const r = await window.tvkit.run(program, args, folder);
        if (r.status !== 0) return { error: `${line}: status ${r.status}\n${r.stdout}${r.stderr}` };
        folder = r.files;
      }
      return { hex: Array.from(folder['main.hex'] || []) };
    });
    if (hex.error) check(false, `the example builds in the page (${hex.error})`);
    else {
      const native = nativeExample();
      check(Buffer.from(hex.hex).equals(native), `main.hex built in the page is the native build's (${native.length} bytes)`);
    }

    // 2. Build & run with the page's buttons: exit status 239, registers shown.
    const hasSim = await page.evaluate(async () => (await window.tvkit.run('tvsim', ['--version'], {})).status === 0);
    await page.click('#build-run');
    await page.waitForFunction(() => !document.getElementById('build-run').disabled &&
      /ended with status|stopped|failed|nothing/.test(document.getElementById('status').textContent), null, { timeout: 60000 });
    const status = await page.textContent('#status');
    if (hasSim) {
      check(/tvsim ended with status 239\b/.test(status), `Build & run ends with exit status 239 (${status})`);
      await page.click('#output-tabs button[data-tab="machine"]');
      const regs = await page.$$eval('#registers tr', (rows) => Object.fromEntries(rows.map((r) => [r.children[0].textContent, r.children[1].textContent])));
      check(/^\$[0-9A-F]{4}$/.test(regs.PC || '') && /^\$[0-9A-F]{2}$/.test(regs.A || ''), `the registers are shown (PC ${regs.PC}, A ${regs.A})`);
      const out = await page.textContent('#program-output');
      check(out.includes('status EF'), 'the program\'s output is shown');
      await page.fill('#memory-at', 'RESULT');
      const memory = await page.textContent('#memory');
      // The result record worked out by hand in main.asm: CC 50 64 F2 6C 02 34 00 30 32 36 43.
      check(/ CC 50 64 F2 6C 02 34 00 30 32 36 43 /.test(memory), 'the memory view at RESULT shows the result record');
      await page.screenshot({ path: path.join(artefacts, 'playground-machine.png') });
    } else {
      console.log('skipped: this build has no tvsim, so the run is not checked');
    }
    await page.click('#output-tabs button[data-tab="console"]');
    await page.screenshot({ path: path.join(artefacts, 'playground.png') });

    // 3. An error links to its line in the editor.
    await page.evaluate(() => {
      const p = window.tvkitPlayground;
      p.state.files['mul16.asm'] = p.state.files['mul16.asm'].replace(/\n(\S*\s+)RTS/, '\n$1RTS\n\tLDA\t(FOO,Y)');
    });
    await page.click('#assemble');
    await page.waitForFunction(() => !document.getElementById('assemble').disabled && document.querySelectorAll('#errors a').length > 0, null, { timeout: 60000 });
    const link = await page.$eval('#errors a', (a) => ({ file: a.dataset.file, line: Number(a.dataset.line), text: a.textContent }));
    await page.click('#output-tabs button[data-tab="errors"]');
    await page.click('#errors a');
    const selected = await page.evaluate(() => {
      const code = document.getElementById('code');
      const before = code.value.slice(0, code.selectionStart);
      return { line: before.split('\n').length, text: code.value.slice(code.selectionStart, code.selectionEnd),
               file: window.tvkitPlayground.state.current };
    });
    check(link.file === 'mul16.asm' && selected.file === 'mul16.asm' && selected.line === link.line && /\(FOO,Y\)/.test(selected.text),
      `the error "${link.text}" selects its line ${link.line} in ${link.file}`);
    const marked = await page.$$eval('#highlight .line-error', (l) => l.length);
    check(marked >= 1, 'the line with the error is marked in the editor');
    await page.screenshot({ path: path.join(artefacts, 'playground-error.png') });

    // Nothing was fetched from anywhere but the page's own server.
    const foreign = requests.filter((u) => !u.startsWith(base) && !u.startsWith('blob:') && !u.startsWith('data:'));
    check(foreign.length === 0, `no request leaves 127.0.0.1 (${foreign.length})`);
  } finally {
    await browser.close();
    server.close();
  }
  console.log(failures ? `${failures} check(s) failed` : 'all checks passed');
  process.exit(failures ? 1 : 0);
})().catch((e) => { console.error(e); process.exit(1); });
