// window.tvkit: the kit's programs as calls, for the page's buttons and for any
// script. A run happens in a Web Worker; stop() ends the worker and the run.
//
//   tvkit.run(program, args, files) -> Promise<{status, stdout, stderr, files}>
//     program   'tvx6502', 'tvk', 'tvr', 'tvdump' or 'tvsim'
//     args      the argument list, without the program name
//     files     an object from file names to Uint8Array (or strings): the folder
//               the run starts in
//     result    status: the exit status; stdout, stderr: the console text (as
//               strings; stdoutBytes and stderrBytes hold the exact bytes);
//               files: the folder after the run, names to Uint8Array
//   tvkit.heapLimit   the heap budget of each run in bytes (0: the programs' own 1 GiB)
//   tvkit.stop()      ends the run in progress; its promise rejects with an Error
//                     whose name is 'TvkitStopped'
'use strict';

(function () {
  const base = (document.currentScript && document.currentScript.src) || location.href;
  const workerUrl = new URL('worker.js', base).href;
  let worker = null;
  let nextId = 1;
  const pending = new Map();

  function startWorker() {
    worker = new Worker(workerUrl);
    worker.onmessage = (event) => {
      const { id, result, error } = event.data;
      const entry = pending.get(id);
      if (!entry) return;
      pending.delete(id);
      if (error) entry.reject(new Error(error));
      else entry.resolve(result);
    };
    worker.onerror = (event) => {
      for (const entry of pending.values()) entry.reject(new Error(event.message || 'the worker failed'));
      pending.clear();
    };
  }

  const decoder = new TextDecoder('utf-8');
  const encoder = new TextEncoder();

  function asBytes(value) {
    if (value instanceof Uint8Array) return value;
    if (typeof value === 'string') return encoder.encode(value);
    if (value instanceof ArrayBuffer) return new Uint8Array(value);
    throw new TypeError('a file must be a Uint8Array, an ArrayBuffer or a string');
  }

  const tvkit = {
    heapLimit: 0,
    programs: ['tvx6502', 'tvk', 'tvr', 'tvdump', 'tvsim'],

    run(program, args = [], files = {}) {
      if (!worker) startWorker();
      const copy = {};
      for (const [name, value] of Object.entries(files)) copy[name] = asBytes(value);
      const id = nextId++;
      const request = { program: String(program), args: args.map(String), files: copy, heapLimit: tvkit.heapLimit };
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject });
        worker.postMessage({ id, request });
      }).then((r) => ({
        status: r.status,
        stdout: decoder.decode(r.stdout),
        stderr: decoder.decode(r.stderr),
        stdoutBytes: r.stdout,
        stderrBytes: r.stderr,
        files: r.files,
      }));
    },

    stop() {
      if (!worker) return;
      worker.terminate();
      worker = null;
      for (const entry of pending.values()) {
        const e = new Error('the run was stopped');
        e.name = 'TvkitStopped';
        entry.reject(e);
      }
      pending.clear();
    },
  };

  window.tvkit = tvkit;
})();
