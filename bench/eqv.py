#!/usr/bin/env python3
"""Reference-binary equivalence run for tvx6502.

Runs two tvx6502 binaries (a reference, e.g. built from main before a change,
and the new one) on the same inputs and compares everything each run leaves:
every file in its working folder, stdout, stderr and the exit status.

Inputs: every tvx6502 command of tests/cases/*/*/cmd (with its in/ files), the
examples/*.asm (with examples/*.lib), every fuzz seed and regression bundle of
the assembler (;;;ARGS: and ;;;FILE: sections), and N mutated copies of those
sources, each run under several option sets (-r -p -x -c -e -d -h -s -w -q -i).

Usage:
  eqv.py --ref /path/to/old/tvx6502 --new /path/to/new/tvx6502 \
         [--tree REPO] [--mutants 400] [--seed 1] [--jobs 4] [--timeout 20] [--gen BENCH_GEN_ASM]
Exit status 0 when every run matched; the mismatches are printed.
"""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

OPTION_SETS = [
    [], ["-r"], ["-p"], ["-x"], ["-c"], ["-e"], ["-d"], ["-h"], ["-s"], ["-w"], ["-q"],
    ["-p", "-x", "-c"], ["-r", "-x", "-s", "-e"], ["-nh", "-r", "-p"], ["-h", "-s", "-d", "-w"],
    ["-pxce"], ["-l", "-p"], ["-i."], ["-p", "-e", "-x", "-d", "-s", "-h", "-r", "-c", "-w"],
]


def read_bundle(data):
    """Splits a fuzz bundle into (args or None, [(name, bytes)]); the first file is prog.asm."""
    args = None
    if data.startswith(b";;;ARGS:"):
        nl = data.find(b"\n")
        line = data[8:nl if nl >= 0 else len(data)]
        args = [w.decode("latin-1").replace("/", "").replace("\\", "") for w in line.split()]
        data = data[nl + 1:] if nl >= 0 else b""
    parts = data.split(b"\n;;;FILE:")
    files = [("prog.asm", parts[0])]
    for p in parts[1:]:
        nl = p.find(b"\n")
        name = (p[:nl] if nl >= 0 else p).decode("latin-1").replace("/", "").replace("\\", "")
        files.append((name or "unnamed", p[nl + 1:] if nl >= 0 else b""))
    return args, files


def collect(tree, gen):
    """Input sets: (label, files [(name, bytes)], base args, main file name)."""
    sets = []
    for group in sorted(os.listdir(os.path.join(tree, "tests/cases"))):
        gdir = os.path.join(tree, "tests/cases", group)
        if not os.path.isdir(gdir):
            continue
        for case in sorted(os.listdir(gdir)):
            cdir = os.path.join(gdir, case)
            cmd = os.path.join(cdir, "cmd")
            if not os.path.isfile(cmd):
                continue
            files = []
            ind = os.path.join(cdir, "in")
            if os.path.isdir(ind):
                for root, _, names in os.walk(ind):
                    for n in names:
                        full = os.path.join(root, n)
                        if os.path.isfile(full) and not os.path.islink(full):
                            files.append((os.path.relpath(full, ind), open(full, "rb").read()))
            for line in open(cmd, encoding="latin-1"):
                words = line.split()
                if words and words[0] == "tvx6502" and len(words) > 1:
                    main = words[1].replace('"', "")
                    sets.append((f"case {group}/{case}: {' '.join(words[1:])}", files, words[1:], main))
    ex = os.path.join(tree, "examples")
    libs = [(n, open(os.path.join(ex, n), "rb").read()) for n in sorted(os.listdir(ex)) if n.endswith(".lib")]
    for n in sorted(os.listdir(ex)):
        if n.endswith(".asm"):
            sets.append((f"example {n}", libs + [(n, open(os.path.join(ex, n), "rb").read())], [n[:-4], "-r"], n))
    for d in ["fuzz/seeds/fuzz_tvx6502", "fuzz/regressions/tvx6502"]:
        full = os.path.join(tree, d)
        if not os.path.isdir(full):
            continue
        for n in sorted(os.listdir(full)):
            args, files = read_bundle(open(os.path.join(full, n), "rb").read())
            sets.append((f"bundle {d}/{n}", files, args or ["prog", "-r", "-h", "-s", "-p", "-x"], "prog.asm"))
    if gen:
        tmp = tempfile.mkdtemp(prefix="eqv-gen-")
        subprocess.run([gen, tmp, "3000"], check=True, stdout=subprocess.DEVNULL)
        files = [(n, open(os.path.join(tmp, n), "rb").read()) for n in sorted(os.listdir(tmp))
                 if n.endswith(".asm") or n.endswith(".lib")]
        shutil.rmtree(tmp)
        sets.append(("bench generator, 3000 lines", files, ["prog"], "prog.asm"))
    return sets


VOCAB = [b"LDA", b"STA", b"#", b"(", b")", b",X", b",Y", b"<", b">", b"$FF", b"0FFh", b"IF", b"ELSE", b"ENDIF",
         b"MACRO", b"ENDM", b"REPT 3", b"LOCAL L", b"EXITM", b"DB 'ab'", b"DW 1,2", b"DS 3", b"EQU", b"=", b"ORG 100h",
         b"CSEG", b"DSEG", b"ASEG", b"PUBLIC", b"EXTRN", b"END", b"PAGE", b"TITLE 'x'", b"RADIX 16", b"INCLUDE",
         b"IF NUL", b"IFDEF", b"IFNDEF", b"HIGH", b"LOW", b"*", b"+", b"-", b"'", b'"', b";", b":", b"\t", b" ",
         b"\n", b"BBR 3,", b"RMB 1,", b"JMP (", b"STZ", b"BRA", b"%", b"#x#", b".y.", b"\\", b"PRINTX", b"LIST",
         b"XLIST", b"LMAC", b"XMAC", b"\r", b"\x01", b"\xff", b"NUL", b"MOD", b"SHL", b"NOT", b"AND", b"OR"]


def mutate(rng, data):
    """One to four random edits of a source: bytes, tokens, lines."""
    data = bytearray(data)
    for _ in range(rng.randint(1, 4)):
        k = rng.randrange(7)
        pos = rng.randrange(len(data) + 1)
        if k == 0 and data:
            del data[pos % len(data)]
        elif k == 1:
            data[pos:pos] = rng.choice(VOCAB)
        elif k == 2 and data:
            data[pos % len(data)] = rng.randrange(256)
        elif k in (3, 4):
            lines = bytes(data).split(b"\n")
            i = rng.randrange(len(lines))
            if k == 3:
                lines.insert(rng.randrange(len(lines) + 1), lines[i])
            else:
                del lines[i]
            data = bytearray(b"\n".join(lines))
        elif k == 5:
            lines = bytes(data).split(b"\n")
            i, j = rng.randrange(len(lines)), rng.randrange(len(lines))
            lines[i], lines[j] = lines[j], lines[i]
            data = bytearray(b"\n".join(lines))
        else:
            data = data[:pos]
    return bytes(data)


def run_one(binary, files, args, timeout):
    """Runs in a fresh folder; returns (status, stdout, stderr, {file: bytes})."""
    work = tempfile.mkdtemp(prefix="eqv-")
    try:
        for name, data in files:
            path = os.path.join(work, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        try:
            p = subprocess.run([binary] + args, cwd=work, stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
            status, out, err = p.returncode, p.stdout, p.stderr
        except subprocess.TimeoutExpired:
            status, out, err = "timeout", b"", b""
        left = {}
        for root, _, names in os.walk(work):
            for n in names:
                full = os.path.join(root, n)
                left[os.path.relpath(full, work)] = open(full, "rb").read()
        return status, out, err, left
    finally:
        shutil.rmtree(work, ignore_errors=True)


def compare(ref, new, files, args, timeout):
    a = run_one(ref, files, args, timeout)
    b = run_one(new, files, args, timeout)
    if a == b:
        return None
    what = []
    if a[0] != b[0]:
        what.append(f"status {a[0]} vs {b[0]}")
    if a[1] != b[1]:
        what.append("stdout")
    if a[2] != b[2]:
        what.append("stderr")
    for n in sorted(set(a[3]) | set(b[3])):
        if a[3].get(n) != b[3].get(n):
            what.append(f"file {n}")
    return ", ".join(what)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--ref", required=True)
    ap.add_argument("--new", required=True)
    ap.add_argument("--tree", default=os.getcwd(), help="the tvkit checkout whose inputs are used (default: .)")
    ap.add_argument("--mutants", type=int, default=400)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--timeout", type=float, default=20)
    ap.add_argument("--gen", help="bench_gen_asm binary: adds a generated 3000-line program")
    o = ap.parse_args()
    if not os.path.isdir(os.path.join(o.tree, "tests/cases")):
        sys.exit("--tree must be a tvkit checkout")
    sets = collect(o.tree, o.gen)
    rng = random.Random(o.seed)
    jobs = []
    for label, files, args, main_name in sets:
        jobs.append((label, files, args))
        for opts in OPTION_SETS:
            jobs.append((f"{label} +{' '.join(opts)}", files, args[:1] + opts))
    sources = [s for s in sets if any(n == s[3] or n == s[3] + ".asm" for n, _ in s[1])]
    for m in range(o.mutants):
        label, files, args, main_name = rng.choice(sources)
        target = main_name if any(n == main_name for n, _ in files) else main_name + ".asm"
        mfiles = [(n, mutate(rng, d) if n == target else d) for n, d in files]
        opts = rng.choice(OPTION_SETS)
        jobs.append((f"mutant {m} of {label} +{' '.join(opts)}", mfiles, args[:1] + opts))
    bad = 0
    with concurrent.futures.ThreadPoolExecutor(o.jobs) as pool:
        futures = {pool.submit(compare, o.ref, o.new, f, a, o.timeout): l for l, f, a in jobs}
        for fut in concurrent.futures.as_completed(futures):
            diff = fut.result()
            if diff:
                bad += 1
                print(f"DIFFERS: {futures[fut]}: {diff}")
    print(f"{len(jobs)} runs ({len(sets)} inputs x {len(OPTION_SETS) + 1} option sets, {o.mutants} mutants): "
          f"{len(jobs) - bad} identical, {bad} differ")
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
