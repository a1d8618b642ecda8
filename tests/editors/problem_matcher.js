// Applies the problem matchers of editors/vscode/tasks.json to an assembler
// output line by line, as VS Code does, and prints per match the file, the
// line and the text of that line in the file, with " (warning)" after a
// warning's (the severity group's text, or the matcher's own severity).
//   node problem_matcher.js <tasks.json> <output> <folder of the files>
const fs = require("fs");
const path = require("path");
const [tasksFile, outputFile, folder] = process.argv.slice(2);
const tasks = JSON.parse(fs.readFileSync(tasksFile, "utf8")).tasks;
const lines = fs.readFileSync(outputFile, "latin1").split("\n");
for (const task of tasks) {
  const pattern = task.problemMatcher.pattern;
  const regexp = new RegExp(pattern.regexp);
  for (const line of lines) {
    const m = regexp.exec(line);
    if (!m) continue;
    const file = m[pattern.file], number = Number(m[pattern.line]), message = m[pattern.message];
    if (message.includes("\r")) console.log(`message keeps its carriage return: ${message}`);
    const severity = (pattern.severity ? m[pattern.severity] : task.problemMatcher.severity || "error").toLowerCase();
    const text = fs.readFileSync(path.join(folder, file), "latin1").split("\n")[number - 1];
    console.log(`${file}:${number}:${text}${severity === "warning" ? " (warning)" : ""}`);
  }
}
