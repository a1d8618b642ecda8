// The playground page: files in an editor, the build and run commands, and
// every output in tabs. Each button runs its command lines through
// window.tvkit.run, as a terminal would run them, one after another in one folder.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const encoder = new TextEncoder();
  const latin1 = new TextDecoder('latin1');
  const STORAGE_KEY = 'tvkit-playground';

  // The state: the sources the user edits, the command lines, and the folder
  // of the last build (sources and outputs).
  let state = { files: {}, current: '', build: '', run: '', example: '' };
  let folder = {};
  let lastListing = '';
  let marks = new Map();  // file name -> Map(line -> {kind, text})

  // ---- the state in the address and in local storage ----
  function encodeState() {
    const json = JSON.stringify({ files: state.files, current: state.current, build: state.build, run: state.run });
    const bytes = encoder.encode(json);
    let binary = '';
    bytes.forEach((b) => { binary += String.fromCharCode(b); });
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function decodeState(text) {
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    const s = JSON.parse(new TextDecoder().decode(bytes));
    if (!s || typeof s.files !== 'object') throw new Error('not a playground state');
    return { files: s.files, current: s.current || Object.keys(s.files)[0] || '', build: s.build || '', run: s.run || '', example: '' };
  }
  function save() {
    try { localStorage.setItem(STORAGE_KEY, JSON.stringify(state)); } catch (e) { /* storage may be off */ }
  }

  // ---- command lines ----
  // Splits a command line at blanks; double or single quotes keep blanks in a word.
  function splitWords(line) {
    const words = [];
    let word = null;
    let quote = null;
    for (const c of line) {
      if (quote) {
        if (c === quote) quote = null; else word += c;
      } else if (c === '"' || c === "'") {
        quote = c; if (word === null) word = '';
      } else if (c === ' ' || c === '\t') {
        if (word !== null) { words.push(word); word = null; }
      } else {
        word = (word === null ? '' : word) + c;
      }
    }
    if (word !== null) words.push(word);
    return words;
  }
  // A shell redirection at the end (> file) sends standard output to a file.
  function parseCommand(line) {
    const words = splitWords(line.replace(/#.*$/, '').trim());
    let redirect = null;
    const gt = words.indexOf('>');
    if (gt >= 0 && gt === words.length - 2) { redirect = words[gt + 1]; words.splice(gt, 2); }
    // Shell globs on the last build's files (tvdump --labels main.map *.xrf).
    const expanded = [];
    for (const w of words) {
      if (/[*?]/.test(w) && expanded.length > 0) {
        const re = new RegExp('^' + w.replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*').replace(/\?/g, '.') + '$');
        const hits = Object.keys(folder).filter((n) => re.test(n)).sort();
        expanded.push(...(hits.length ? hits : [w]));
      } else expanded.push(w);
    }
    return { program: expanded[0], args: expanded.slice(1), redirect };
  }

  // ---- the console ----
  function consoleAppend(text, cls) {
    const el = document.createElement('span');
    if (cls) el.className = cls;
    el.textContent = text;
    $('console').appendChild(el);
    $('console').parentElement.scrollTop = 1e9;
  }

  function setStatus(text) { $('status').textContent = text; }

  // ---- runs ----
  function sourceBytes() {
    const out = {};
    for (const [name, text] of Object.entries(state.files)) out[name] = encoder.encode(text.replace(/\r?\n/g, '\r\n'));
    return out;
  }

  let running = false;
  function setRunning(on) {
    running = on;
    for (const id of ['assemble', 'link', 'run', 'build-run']) $(id).disabled = on;
    $('stop').disabled = !on;
  }

  // Runs command lines one after another on the folder; stops at the first
  // failing one. Returns the last result.
  async function runLines(lines) {
    let last = null;
    for (const line of lines) {
      const { program, args, redirect } = parseCommand(line);
      if (!program) continue;
      consoleAppend(`$ ${line.trim()}\n`, 'console-command');
      setStatus(`running ${program}`);
      const started = performance.now();
      const result = await window.tvkit.run(program, args, folder);
      folder = result.files;
      if (redirect) folder[redirect] = result.stdoutBytes;
      else consoleAppend(result.stdout);
      consoleAppend(result.stderr, 'console-err');
      if (result.status !== 0) consoleAppend(`(exit status ${result.status})\n`, 'console-err');
      result.line = line;
      result.program = program;
      result.args = args;
      result.ms = performance.now() - started;
      collectErrors(result);
      last = result;
      if (result.status !== 0 && program !== 'tvsim') break;
    }
    return last;
  }

  function commandLines(filter) {
    return state.build.split('\n').filter((l) => l.trim() !== '' && !l.trim().startsWith('#'))
      .filter((l) => filter(parseCommand(l).program));
  }

  async function action(kind) {
    if (running) return;
    setRunning(true);
    $('console').textContent = '';
    try {
      if (kind === 'assemble' || kind === 'build' || kind === 'all') {
        folder = sourceBytes();
        marks = new Map();
        $('errors').textContent = '';
        errorCount = 0;
      }
      let last = null;
      if (kind === 'assemble') last = await runLines(commandLines((p) => p !== 'tvk' && p !== 'tvsim'));
      if (kind === 'link') last = await runLines(commandLines((p) => p === 'tvk'));
      if (kind === 'all') last = await runLines(commandLines((p) => p !== 'tvsim'));
      if (kind === 'run' || (kind === 'all' && (!last || last.status === 0))) {
        if (Object.keys(folder).length === 0) folder = sourceBytes();
        last = await runProgram();
      }
      setStatus(last ? `${last.program} ended with status ${last.status} (${last.ms.toFixed(0)} ms)` : 'nothing to run');
    } catch (e) {
      if (e.name === 'TvkitStopped') { consoleAppend('(stopped)\n', 'console-err'); setStatus('stopped'); }
      else { consoleAppend(String(e) + '\n', 'console-err'); setStatus('failed'); }
    } finally {
      setRunning(false);
      showOutputs();
      renderEditor();
    }
  }

  // The run line on tvsim, with the machine's final state, a trace and the labels.
  async function runProgram() {
    const line = state.run.trim();
    if (!line) return null;
    const { program, args } = parseCommand(line);
    // tvsim's options come before the image; the page adds its own in front:
    // the final state as JSON, a trace, the memory, and the labels of the link.
    const extra = [];
    if (program === 'tvsim') {
      extra.push('--json');
      if (!args.some((a) => a.startsWith('--trace'))) extra.push('--trace=tvsim.trace');
      extra.push('--memory=tvsim.mem');
      if (!args.some((a) => a.startsWith('--labels')) && folder['main.lbl']) extra.push('--labels', 'main.lbl');
    }
    consoleAppend(`$ ${line}\n`, 'console-command');
    const started = performance.now();
    const result = await window.tvkit.run(program, [...extra, ...args], folder);
    folder = result.files;
    // The JSON line is the last line of standard output; the rest is the program's.
    const at = result.stdout.lastIndexOf('{"stop": ');
    if (at >= 0 && (at === 0 || result.stdout[at - 1] === '\n')) {
      result.json = result.stdout.slice(at).trim();
      result.stdout = result.stdout.slice(0, at);
    }
    consoleAppend(result.stdout);
    consoleAppend(result.stderr, 'console-err');
    consoleAppend(`(exit status ${result.status})\n`, result.status === 0 ? '' : 'console-err');
    result.program = program;
    result.ms = performance.now() - started;
    showMachine(result);
    return result;
  }

  // ---- errors ----
  let errorCount = 0;
  const errorLine = /^(.+?): Line (\d+): (Error|Warning) (\d+):\s+(.*)$/;
  function collectErrors(result) {
    const texts = [result.stdout, result.stderr];
    for (const [name, bytes] of Object.entries(result.files)) if (/\.err$/i.test(name)) texts.push(latin1.decode(bytes));
    const seen = new Set();
    for (const text of texts) {
      for (const raw of text.split(/\r?\n/)) {
        const m = errorLine.exec(raw);
        if (!m || seen.has(raw)) continue;
        seen.add(raw);
        const [, file, lineNo, kind, number, message] = m;
        addError(file, Number(lineNo), kind.toLowerCase(), `${kind} ${number}: ${message}`, raw);
      }
    }
  }
  function fileForName(name) {
    if (state.files[name] !== undefined) return name;
    const lower = name.toLowerCase();
    return Object.keys(state.files).find((f) => f.toLowerCase() === lower) || null;
  }
  function addError(file, line, kind, text, raw) {
    errorCount++;
    const li = document.createElement('li');
    li.className = kind;
    const a = document.createElement('a');
    a.textContent = raw;
    a.dataset.file = file;
    a.dataset.line = String(line);
    a.addEventListener('click', () => goToLine(file, line));
    li.appendChild(a);
    $('errors').appendChild(li);
    const target = fileForName(file);
    if (target) {
      if (!marks.has(target)) marks.set(target, new Map());
      const m = marks.get(target);
      if (!m.has(line) || kind === 'error') m.set(line, { kind, text });
    }
  }
  function goToLine(file, line) {
    const target = fileForName(file);
    if (!target) return;
    selectFile(target);
    const text = state.files[target];
    const lines = text.split('\n');
    let start = 0;
    for (let i = 0; i < line - 1 && i < lines.length; i++) start += lines[i].length + 1;
    const end = start + (lines[line - 1] || '').length;
    const code = $('code');
    code.focus();
    code.setSelectionRange(start, end);
    const lineHeight = parseFloat(getComputedStyle(code).lineHeight) || 19;
    code.scrollTop = Math.max(0, (line - 5) * lineHeight);
    syncScroll();
  }

  // ---- outputs ----
  function text(bytes) { return bytes ? latin1.decode(bytes).replace(/\r\n/g, '\n') : ''; }
  function firstWith(ext) {
    const names = Object.keys(folder).filter((n) => n.toLowerCase().endsWith(ext)).sort();
    const main = names.find((n) => n.toLowerCase().startsWith('main.'));
    return main || names[0];
  }
  function showOutputs() {
    $('error-count').textContent = errorCount ? `(${errorCount})` : '';
    const prn = firstWith('.prn');
    lastListing = prn ? text(folder[prn]) : '(no listing: add -p to a tvx6502 line)';
    $('listing').textContent = lastListing;
    const map = firstWith('.map');
    $('map').textContent = map ? text(folder[map]) : '(no map: add -m to the tvk line)';
    const sym = firstWith('.sym');
    $('symbols').textContent = sym ? text(folder[sym]) : '(no symbol file)';
    const select = $('dump-file');
    const keep = select.value;
    select.textContent = '';
    for (const name of Object.keys(folder).filter((n) => /\.rel$/i.test(n)).sort()) {
      const o = document.createElement('option');
      o.value = o.textContent = name;
      select.appendChild(o);
    }
    if ([...select.options].some((o) => o.value === keep)) select.value = keep;
    showDump();
    showLabels();
    const list = $('files');
    list.textContent = '';
    for (const name of Object.keys(folder).sort()) {
      const li = document.createElement('li');
      const a = document.createElement('a');
      a.textContent = `${name} (${folder[name].length} bytes)`;
      a.href = URL.createObjectURL(new Blob([folder[name]]));
      a.download = name.split('/').pop();
      li.appendChild(a);
      list.appendChild(li);
    }
  }
  async function showDump() {
    const name = $('dump-file').value;
    if (!name) { $('dump').textContent = '(no REL module yet)'; return; }
    const args = $('dump-items').checked ? ['--items', name] : [name];
    const r = await window.tvkit.run('tvdump', args, { [name]: folder[name] });
    $('dump').textContent = (r.stdout + r.stderr).replace(/\r\n/g, '\n');
  }
  async function showLabels() {
    const map = firstWith('.map');
    if (!map) { $('labels').textContent = '(no map: the labels come from the map and the .xrf files)'; return; }
    const inputs = { [map]: folder[map] };
    const xrfs = Object.keys(folder).filter((n) => /\.xrf$/i.test(n)).sort();
    for (const x of xrfs) inputs[x] = folder[x];
    const r = await window.tvkit.run('tvdump', [`--labels=${$('labels-layout').value}`, map, ...xrfs], inputs);
    $('labels').textContent = (r.stdout + r.stderr).replace(/\r\n/g, '\n');
  }

  // ---- the machine ----
  let machine = null;
  function showMachine(result) {
    let json = null;
    try { json = result.json ? JSON.parse(result.json) : null; } catch (e) { json = null; }
    machine = json;
    if (machine && folder['tvsim.mem']) machine.memory = Array.from(folder['tvsim.mem']);
    const summary = $('machine-summary');
    const stopText = result.stderr.trim().split(/\r?\n/).filter((l) => l.startsWith('tvsim:')).join(' ');
    summary.className = json && (json.stop === 'until' || json.stop === 'exit') && !(json.failures || []).length ? '' : 'stopped-bad';
    summary.textContent = json ? `Stopped: ${json.stop}${json.label ? ' at ' + json.label : ''} (exit status ${result.status}) ${stopText}`
      : `Exit status ${result.status} ${stopText}`;
    const regs = $('registers');
    regs.textContent = '';
    const r = json || {};
    const hex = (v, w) => (typeof v === 'number' ? '$' + v.toString(16).toUpperCase().padStart(w, '0') : (v === undefined ? '' : String(v)));
    const rows = [['PC', hex(r.pc, 4)], ['A', hex(r.a, 2)], ['X', hex(r.x, 2)], ['Y', hex(r.y, 2)], ['S', hex(r.s, 2)],
      ['P', hex(r.p, 2)], ['cycles', json ? String(json.cycles ?? '') : ''], ['instructions', json ? String(json.instructions ?? '') : '']];
    for (const [k, v] of rows) {
      const tr = document.createElement('tr');
      tr.innerHTML = '<th></th><td></td>';
      tr.children[0].textContent = k;
      tr.children[1].textContent = v;
      regs.appendChild(tr);
    }
    const flags = $('flags');
    flags.textContent = '';
    const p = typeof r.p === 'number' ? r.p : null;
    'NV1BDIZC'.split('').forEach((f, i) => {
      const s = document.createElement('span');
      s.textContent = f;
      if (p !== null && (p & (0x80 >> i))) s.className = 'on';
      flags.appendChild(s);
    });
    $('program-output').textContent = result.stdout;
    $('trace').textContent = folder['tvsim.trace'] ? text(folder['tvsim.trace']) : '';
    showMemory();
  }
  function showMemory() {
    const at = $('memory-at').value.trim();
    const mem = machine && machine.memory;
    if (!mem) { $('memory').textContent = '(run a program to see its memory)'; return; }
    // The memory as {"$0200": "hex bytes"} or an array of 65536 numbers.
    let base = 0;
    if (/^\$?[0-9A-Fa-f]{1,4}$/.test(at)) base = parseInt(at.replace('$', ''), 16);
    else if (at && machine.labels && machine.labels[at.toUpperCase()] !== undefined) base = machine.labels[at.toUpperCase()];
    else if (at && lastLabels.has(at.toUpperCase())) base = lastLabels.get(at.toUpperCase());
    const byteAt = (a) => (Array.isArray(mem) ? mem[a & 0xFFFF] : 0);
    let out = '';
    for (let row = 0; row < 8; row++) {
      const a = (base + row * 16) & 0xFFFF;
      let line = '$' + a.toString(16).toUpperCase().padStart(4, '0') + ' ';
      let chars = '';
      for (let i = 0; i < 16; i++) {
        const b = byteAt(a + i) | 0;
        line += ' ' + b.toString(16).toUpperCase().padStart(2, '0');
        chars += b >= 32 && b < 127 ? String.fromCharCode(b) : '.';
      }
      out += line + '  ' + chars + '\n';
    }
    $('memory').textContent = out;
  }
  let lastLabels = new Map();
  function readLabels() {
    lastLabels = new Map();
    const lbl = folder['main.lbl'];
    if (!lbl) return;
    for (const l of text(lbl).split('\n')) {
      const m = /^al C:([0-9A-Fa-f]{4}) \.(\S+)/.exec(l);
      if (m) lastLabels.set(m[2].toUpperCase(), parseInt(m[1], 16));
    }
  }

  // ---- the editor ----
  function renderTabs() {
    const tabs = $('file-tabs');
    tabs.textContent = '';
    for (const name of Object.keys(state.files)) {
      const b = document.createElement('button');
      b.textContent = name;
      b.setAttribute('role', 'tab');
      if (name === state.current) b.className = 'active';
      b.addEventListener('click', () => selectFile(name));
      tabs.appendChild(b);
    }
  }
  function selectFile(name) {
    state.current = name;
    $('code').value = state.files[name] ?? '';
    renderTabs();
    renderEditor();
    save();
  }
  function renderEditor() {
    const m = marks.get(state.current) || new Map();
    $('highlight').innerHTML = window.tvkitHighlight($('code').value, m);
    syncScroll();
  }
  function syncScroll() {
    $('highlight').scrollTop = $('code').scrollTop;
    $('highlight').scrollLeft = $('code').scrollLeft;
  }

  function loadState(s) {
    state = s;
    if (!state.current || state.files[state.current] === undefined) state.current = Object.keys(state.files)[0] || '';
    $('build-commands').value = state.build;
    $('run-command').value = state.run;
    folder = {};
    marks = new Map();
    selectFile(state.current);
  }
  function loadExample(id) {
    const ex = (window.TVKIT_EXAMPLES || []).find((e) => e.id === id) || (window.TVKIT_EXAMPLES || [])[0];
    if (!ex) return;
    loadState({ files: { ...ex.files }, current: ex.open || Object.keys(ex.files)[0], build: ex.build.join('\n'), run: ex.run || '', example: ex.id });
    $('example').value = ex.id;
  }

  // ---- wiring ----
  function init() {
    const select = $('example');
    for (const ex of window.TVKIT_EXAMPLES || []) {
      const o = document.createElement('option');
      o.value = ex.id;
      o.textContent = ex.title;
      select.appendChild(o);
    }
    select.addEventListener('change', () => loadExample(select.value));

    let loaded = false;
    if (location.hash.startsWith('#s=')) {
      try { loadState(decodeState(location.hash.slice(3))); loaded = true; } catch (e) { setStatus('the link holds no playground state'); }
    }
    if (!loaded) {
      try {
        const saved = JSON.parse(localStorage.getItem(STORAGE_KEY) || 'null');
        if (saved && saved.files && Object.keys(saved.files).length) { loadState(saved); loaded = true; }
      } catch (e) { /* nothing saved */ }
    }
    if (!loaded) loadExample('library');

    const code = $('code');
    code.addEventListener('input', () => { state.files[state.current] = code.value; renderEditor(); save(); });
    code.addEventListener('scroll', syncScroll);
    code.addEventListener('keydown', (e) => {
      if (e.key === 'Tab' && !e.ctrlKey && !e.metaKey) {
        e.preventDefault();
        const s = code.selectionStart;
        code.setRangeText('\t', s, code.selectionEnd, 'end');
        code.dispatchEvent(new Event('input'));
      }
    });
    $('build-commands').addEventListener('input', (e) => { state.build = e.target.value; save(); });
    $('run-command').addEventListener('input', (e) => { state.run = e.target.value; save(); });
    $('assemble').addEventListener('click', () => action('assemble'));
    $('link').addEventListener('click', () => action('link'));
    $('run').addEventListener('click', () => action('run'));
    $('build-run').addEventListener('click', () => action('all'));
    $('stop').addEventListener('click', () => window.tvkit.stop());
    $('heap').addEventListener('change', (e) => { window.tvkit.heapLimit = Number(e.target.value); });
    $('dump-file').addEventListener('change', showDump);
    $('dump-items').addEventListener('change', showDump);
    $('labels-layout').addEventListener('change', showLabels);
    $('memory-at').addEventListener('input', showMemory);
    $('add-file').addEventListener('click', () => {
      const name = prompt('Name of the new file (for example util.asm or defs.lib)');
      if (!name || state.files[name] !== undefined) return;
      state.files[name] = '';
      selectFile(name);
    });
    $('rename-file').addEventListener('click', () => {
      const name = prompt('New name', state.current);
      if (!name || name === state.current || state.files[name] !== undefined) return;
      const files = {};
      for (const [k, v] of Object.entries(state.files)) files[k === state.current ? name : k] = v;
      state.files = files;
      selectFile(name);
    });
    $('delete-file').addEventListener('click', () => {
      if (Object.keys(state.files).length <= 1 || !confirm(`Delete ${state.current}?`)) return;
      delete state.files[state.current];
      selectFile(Object.keys(state.files)[0]);
    });
    $('share').addEventListener('click', async () => {
      const url = location.href.split('#')[0] + '#s=' + encodeState();
      history.replaceState(null, '', url);
      try { await navigator.clipboard.writeText(url); setStatus('link copied'); } catch (e) { setStatus('the link is in the address bar'); }
    });
    for (const b of document.querySelectorAll('#output-tabs button')) {
      b.addEventListener('click', () => showTab(b.dataset.tab));
    }
    setStatus('ready');
  }
  function showTab(name) {
    for (const b of document.querySelectorAll('#output-tabs button')) b.classList.toggle('active', b.dataset.tab === name);
    for (const t of document.querySelectorAll('.tab')) t.hidden = t.id !== `tab-${name}`;
    if (name === 'machine') { readLabels(); showMemory(); }
  }

  window.tvkitPlayground = { action, goToLine, showTab, get folder() { return folder; }, get state() { return state; }, get machine() { return machine; } };
  init();
})();
