// Runs the first task of editors/vscode/tasks.json on a source file the way VS
// Code runs a shell task: its variables replaced (${fileBasename},
// ${fileDirname}, ${workspaceFolder}, and ${config:name} from a settings.json,
// which must define the setting, else the task does not start), the command
// given to the shell in the task's folder. Prints the command's standard output
// and standard error, as the task's terminal shows them to the problem matcher.
//   node run_task.js <tasks.json> <settings.json> <source file>
const fs = require("fs");
const path = require("path");
const { spawnSync } = require("child_process");
const [tasksFile, settingsFile, source] = process.argv.slice(2);
const task = JSON.parse(fs.readFileSync(tasksFile, "utf8")).tasks[0];
const settings = JSON.parse(fs.readFileSync(settingsFile, "utf8"));
const file = path.resolve(source);
const resolve = (text) =>
  text.replace(/\$\{([^}]+)\}/g, (match, name) => {
    if (name === "fileBasename") return path.basename(file);
    if (name === "fileDirname") return path.dirname(file);
    if (name === "workspaceFolder") return path.dirname(file);
    if (name.startsWith("config:")) {
      const value = settings[name.slice(7)];
      if (value === undefined || value === null) throw new Error(`setting ${name.slice(7)} not found`);
      return String(value);
    }
    throw new Error(`unknown variable ${match}`);
  });
if (task.type !== "shell") throw new Error("the task is not a shell task");
const command = resolve(task.command) + (task.args || []).map((a) => " " + resolve(a)).join("");
const run = spawnSync("sh", ["-c", command + " 2>&1"], { cwd: resolve(task.options.cwd), encoding: "latin1" });
process.stdout.write(run.stdout);
