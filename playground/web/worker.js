// The playground's worker: runs the kit's programs off the page's thread, so
// that a long run never freezes the page, and the page can stop it by ending
// the worker. Each run gets a fresh instance of the module (a clean in-memory
// folder and nothing left over from the run before); the module is compiled once.
'use strict';

importScripts('tvkit.js');

let compiled = null;  // the compiled WebAssembly.Module, shared by every run

async function compiledModule() {
  if (!compiled) {
    const response = await fetch('tvkit.wasm');
    compiled = await WebAssembly.compile(await response.arrayBuffer());
  }
  return compiled;
}

// A fresh instance of the module on the compiled code.
async function newInstance() {
  const module = await compiledModule();
  return createTvkit({
    noInitialRun: true,
    print: () => {},
    printErr: () => {},
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(module, imports).then((instance) => done(instance, module));
      return {};
    },
  });
}

// Writes the files into the folder /work, making their subfolders.
function writeFiles(FS, files) {
  FS.mkdir('/work');
  for (const [name, bytes] of Object.entries(files)) {
    const parts = name.split('/').filter((p) => p !== '' && p !== '.');
    let dir = '/work';
    for (const part of parts.slice(0, -1)) {
      dir += '/' + part;
      if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
    }
    FS.writeFile('/work/' + parts.join('/'), bytes);
  }
  FS.chdir('/work');
}

// Every file below the folder, by its name relative to /work.
function readFiles(FS, dir = '/work', prefix = '') {
  const out = {};
  for (const entry of FS.readdir(dir)) {
    if (entry === '.' || entry === '..') continue;
    const path = dir + '/' + entry;
    const stat = FS.stat(path);
    if (FS.isDir(stat.mode)) Object.assign(out, readFiles(FS, path, prefix + entry + '/'));
    else if (FS.isFile(stat.mode)) out[prefix + entry] = FS.readFile(path);
  }
  return out;
}

function bytesAt(M, pointer, size) {
  return new Uint8Array(M.HEAPU8.subarray(pointer, pointer + size));
}

// One run: the program with its arguments on a copy of the files.
async function run({ program, args, files, heapLimit }) {
  const M = await newInstance();
  writeFiles(M.FS, files || {});
  // The arguments as C strings in the module's memory.
  const pointers = args.map((a) => {
    const size = M.lengthBytesUTF8(a) + 1;
    const p = M._malloc(size);
    M.stringToUTF8(a, p, size);
    return p;
  });
  const argv = M._malloc(4 * Math.max(1, pointers.length));
  pointers.forEach((p, i) => { M.HEAPU32[(argv >> 2) + i] = p; });
  const programSize = M.lengthBytesUTF8(program) + 1;
  const programPointer = M._malloc(programSize);
  M.stringToUTF8(program, programPointer, programSize);
  let status;
  try {
    status = M._tvkit_run(programPointer, pointers.length, argv, heapLimit || 0);
  } catch (e) {
    return { status: 134, stdout: new Uint8Array(0),
             stderr: new TextEncoder().encode(`${program}: the run aborted: ${e}\r\n`), files: readFiles(M.FS) };
  }
  const stdout = bytesAt(M, M._tvkit_stdout(), M._tvkit_stdout_size());
  const stderr = bytesAt(M, M._tvkit_stderr(), M._tvkit_stderr_size());
  return { status, stdout, stderr, files: readFiles(M.FS) };
}

self.onmessage = async (event) => {
  const { id, request } = event.data;
  try {
    const result = await run(request);
    self.postMessage({ id, result });
  } catch (e) {
    self.postMessage({ id, error: String(e && e.stack || e) });
  }
};
