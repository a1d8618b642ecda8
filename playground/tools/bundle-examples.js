// Bundles the playground's examples into one script for the page:
//   node bundle-examples.js <source-tree> <examples.json> <out.js>
// Each example of the list names its folder (relative to the source tree),
// its files, the build lines, the run line and the file to open first.
'use strict';
const fs = require('fs');
const path = require('path');

const [root, listFile, outFile] = process.argv.slice(2);
if (!root || !listFile || !outFile) {
  console.error('usage: node bundle-examples.js <source-tree> <examples.json> <out.js>');
  process.exit(2);
}
const list = JSON.parse(fs.readFileSync(listFile, 'utf8'));
const examples = list.map((ex) => {
  const files = {};
  for (const name of ex.files) {
    files[name] = fs.readFileSync(path.join(root, ex.dir, name), 'latin1').replace(/\r\n/g, '\n');
  }
  return { id: ex.id, title: ex.title, open: ex.open, files, build: ex.build, run: ex.run };
});
fs.writeFileSync(outFile, '// Generated from playground/examples/examples.json by bundle-examples.js.\n' +
  'window.TVKIT_EXAMPLES = ' + JSON.stringify(examples, null, 1) + ';\n');
