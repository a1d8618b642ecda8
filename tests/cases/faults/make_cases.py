#!/usr/bin/env python3
"""Writes the fault cases: outputs on a full disk or in a folder that cannot be
written, inputs that are truncated, empty or folders, and library rewrites
interrupted between their steps.

A full disk is /dev/full: the output's name in the case folder is a symbolic link
to it, so every write to it fails while the name still follows the kit's name
rules. A folder that cannot be written is a path below a regular file, which
fails for every user, root included.

REL bits are encoded here from the format's rules (fields most significant bit
first, 16-bit values low byte first); HEX lines get their checksums from the
Intel HEX rule; console texts are the programs' fixed messages. It writes the
case folders beside itself, or below the folder given as its argument; it can
be run from any folder.
"""
import os
import runpy
import shutil
import sys

ABS, CODE = 0, 1


# The REL encoder of the linker cases: fields most significant bit first, 16-bit
# values low byte first; its data() closes the file with EndFile.
Rel = runpy.run_path(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                  "..", "tvk", "make_cases.py"))["Rel"]


def module_bytes(name, code, entries=(), externals=()):
    """One module of CSEG bytes, without EndFile; entries are (name, CSEG offset)."""
    r = Rel()
    r.special(2, name=name)
    for e, _ in entries:
        r.special(0, name=e)
    r.special(10, (ABS, 0))
    r.special(13, (CODE, len(code)))
    for b in code:
        r.byte(b)
    for x in externals:
        r.special(6, (ABS, 0), x)
    for e, offset in entries:
        r.special(7, (CODE, offset), e)
    r.end()
    data = r.data()
    assert data[-1] == 0x9E
    return data[:-1]


END_FILE = bytes([0x9E])


def crlf(text):
    return text.replace("\n", "\r\n").encode("latin-1")


def hex_record(address, data, kind=0):
    body = [len(data), address >> 8, address & 0xFF, kind] + list(data)
    check = (-sum(body)) & 0xFF
    return ":" + "".join("%02X" % b for b in body) + "%02X\n" % check


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else crlf(data))


class Case:
    def __init__(self, name):
        self.dir = name
        shutil.rmtree(name, ignore_errors=True)
        self.cmds, self.statuses, self.out, self.err = [], [], "", ""

    def file(self, name, data):
        write(os.path.join(self.dir, "in", name), data)

    def full_disk(self, name):
        os.makedirs(os.path.join(self.dir, "in"), exist_ok=True)
        os.symlink("/dev/full", os.path.join(self.dir, "in", name))

    def folder(self, name):
        # A file inside keeps the folder in the repository and makes it non-empty.
        write(os.path.join(self.dir, "in", name, "keep"), b"")

    def run(self, cmd, status, out, err=""):
        self.cmds.append(cmd)
        self.statuses.append(str(status))
        self.out += out
        self.err += err

    def finish(self, files=None, absent=()):
        write(os.path.join(self.dir, "cmd"), ("\n".join(self.cmds) + "\n").encode())
        write(os.path.join(self.dir, "expected", "status"), ("\n".join(self.statuses) + "\n").encode())
        if self.out:
            write(os.path.join(self.dir, "expected", "stdout"), self.out)
        if self.err:
            write(os.path.join(self.dir, "expected", "stderr"), self.err)
        for name, data in (files or {}).items():
            write(os.path.join(self.dir, "expected", "files", name), data)
        if absent:
            write(os.path.join(self.dir, "expected", "absent"), ("\n".join(absent) + "\n").encode())


# ---------------------------------------------------------------- linker

TVK_BANNER = "\nTalvane Linker\nUniversal cross linker for PC-DOS v2.0 (TVK v2.02L)\n"
MAIN = module_bytes("MAIN", [0xEA, 0x60]) + END_FILE
MAIN_SUMMARY = "\nSegments used:\n\n\t CSEG  base: 0x0000  size: 0x0002\n\n"
MAIN_HEX_DATA = hex_record(0x0000, [0xEA, 0x60])
HEX_END = hex_record(0x0000, [], 1)
assert MAIN_HEX_DATA == ":02000000EA60B4\n" and HEX_END == ":00000001FF\n"


def tvk_error(number, message):
    return "\nError %d -- %s\n" % (number, message)


def tvk_main_until_pass_two():
    return TVK_BANNER + "\nReading main.rel\n" + MAIN_SUMMARY + "Reading main.rel for pass 2\n"


def tvk_full_disk():
    c = Case("tvk-full-disk")
    c.file("main.rel", MAIN)
    for ext in ("hex", "map", "sym", "xrf"):
        c.full_disk("full." + ext)
    c.run("tvk main -h full -ns", 1, tvk_main_until_pass_two() + "Writing full.hex\n",
          tvk_error(3, "Close error on:  full.hex"))
    c.run("tvk main -nh -s full", 1, tvk_main_until_pass_two() + "Writing full.sym\n",
          tvk_error(3, "Close error on:  full.sym"))
    # The map is written and closed during allocation, before the second pass.
    c.run("tvk main -nh -ns -m full", 1,
          TVK_BANNER + "\nReading main.rel\nWriting full.map\n" + MAIN_SUMMARY,
          tvk_error(3, "Close error on:  full.map"))
    # The HEX file already holds the module's records when the cross-reference
    # file fails to close; being unfinished, it is removed and leaves no file.
    c.run("tvk main -h part -ns -x full", 1,
          tvk_main_until_pass_two() + "Writing full.xrf\nWriting part.hex\n",
          tvk_error(3, "Close error on:  full.xrf"))
    c.finish({}, ["main.hex", "main.sym", "main.map", "part.hex"])


def tvk_unwritable_folder():
    c = Case("tvk-unwritable-folder")
    c.file("main.rel", MAIN)
    c.file("notadir", "a file, not a folder\n")
    c.run("tvk main -h notadir/x -ns", 1, tvk_main_until_pass_two(),
          tvk_error(2, "Cannot open:  notadir/x.hex"))
    c.run("tvk main -nh -ns -m notadir/x", 1, TVK_BANNER + "\nReading main.rel\n",
          tvk_error(2, "Cannot open:  notadir/x.map"))
    # The cross-reference file is created before the HEX file, so no HEX file is begun.
    c.run("tvk main -h other -ns -x notadir/x", 1, tvk_main_until_pass_two(),
          tvk_error(2, "Cannot open:  notadir/x.xrf"))
    # The symbol file comes last: the HEX file is complete by then.
    c.run("tvk main -s notadir/x", 1, tvk_main_until_pass_two() + "Writing main.hex\n",
          tvk_error(2, "Cannot open:  notadir/x.sym"))
    c.finish({"main.hex": MAIN_HEX_DATA + HEX_END, "notadir": "a file, not a folder\n"},
             ["other.hex", "main.sym", "main.map"])


def tvk_bad_inputs():
    c = Case("tvk-bad-inputs")
    # Cut inside the EndModule item: its last byte and the EndFile byte are gone.
    c.file("cut.rel", MAIN[:-2])
    c.file("empty.rel", b"")
    c.folder("adir.rel")
    c.folder("cmddir.tvk")
    c.file("ext.rel", module_bytes("EXT", [0x60], externals=["PUTC"]) + END_FILE)
    io = module_bytes("IO", [0x60], entries=[("PUTC", 0)])
    c.file("cutlib.rel", io)
    c.file("emptylib.rel", b"")
    c.run("tvk cut", 1, TVK_BANNER + "\nReading cut.rel\n",
          tvk_error(5, "cut.rel is not a proper .REL file"))
    c.run("tvk empty", 1, TVK_BANNER + "\nReading empty.rel\n",
          tvk_error(5, "empty.rel is not a proper .REL file"))
    c.run("tvk adir", 1, TVK_BANNER + "\nReading adir.rel\n",
          tvk_error(2, "Cannot open:  adir.rel"))
    c.run("tvk -f cmddir", 1, TVK_BANNER, tvk_error(2, "Cannot open:  cmddir.tvk"))
    # The library's module is linked; the search for the next one meets the end
    # of the file where its EndFile byte should be.
    c.run("tvk ext -l cutlib", 1, TVK_BANNER + "\nReading ext.rel\nScanning cutlib.rel\n",
          tvk_error(5, "cutlib.rel is not a proper .REL file"))
    c.run("tvk ext -l emptylib", 1, TVK_BANNER + "\nReading ext.rel\nScanning emptylib.rel\n",
          tvk_error(5, "emptylib.rel is not a proper .REL file"))
    c.finish({"cutlib.rel": io, "cut.rel": MAIN[:-2]},
             ["cut.hex", "empty.hex", "adir.hex", "ext.hex", "ext.sym"])


# ---------------------------------------------------------------- librarian

TVR_BANNER = ("\nTalvane Library Manager\n"
              "Relocatable object module librarian for PC-DOS v2.0 (TVR v1.11L)\n\n")
MOD_A = module_bytes("A", [0xEA])
MOD_B = module_bytes("B", [0x60, 0x60])
MOD_C = module_bytes("C", [0xA9, 0x01, 0x60])
LIB_AB = MOD_A + MOD_B + END_FILE
LIB_ABC = MOD_A + MOD_B + MOD_C + END_FILE
C_REL = MOD_C + END_FILE


def tvr_error(number, message):
    return "\nError %d -- %s\n" % (number, message)


def tvr_full_disk():
    c = Case("tvr-full-disk")
    c.file("lib.rel", LIB_AB)
    c.file("c.rel", C_REL)
    c.full_disk("lib.$$$")
    c.full_disk("B.rel")
    # A link left under the temporary name is never written through: it is
    # removed, and the library written into a file of its own.
    c.run("tvr lib -a c", 0, TVR_BANNER + "Reading lib.rel\nReading c.rel\nReconstructing lib.rel\n")
    # A is extracted before B fails; the file of A remains.
    c.run("tvr lib -e *", 255, TVR_BANNER + "Reading lib.rel\nExtracting all modules\n",
          tvr_error(3, "Close error on:  B.rel"))
    # B is written to the device B.rel leads to, which takes nothing; the link
    # stays as it was.
    c.finish({"lib.rel": LIB_ABC, "lib.bak": LIB_AB, "A.rel": MOD_A + END_FILE}, ["lib.$$$"])


def tvr_unwritable_folder():
    c = Case("tvr-unwritable-folder")
    c.file("lib.rel", LIB_AB)
    c.file("c.rel", C_REL)
    c.file("notadir", "a file, not a folder\n")
    c.file("tmpdir.rel", LIB_AB)
    c.folder("tmpdir.$$$")
    c.folder("B.rel")
    c.run("tvr notadir/lib -a c", 255,
          TVR_BANNER + "New library:  notadir/lib.rel\nReading c.rel\n",
          tvr_error(2, "Cannot open:  notadir/lib.rel"))
    # The temporary name is taken by a folder: the new library cannot be created.
    c.run("tvr tmpdir -a c", 255, TVR_BANNER + "Reading tmpdir.rel\nReading c.rel\n",
          tvr_error(2, "Cannot open:  tmpdir.$$$"))
    c.run("tvr lib -e B", 255, TVR_BANNER + "Reading lib.rel\nExtracting B\n",
          tvr_error(2, "Cannot open:  B.rel"))
    c.finish({"lib.rel": LIB_AB, "tmpdir.rel": LIB_AB, "tmpdir.$$$/keep": b"", "B.rel/keep": b""},
             ["lib.bak", "lib.$$$", "tmpdir.bak"])


def tvr_rename_fails():
    c = Case("tvr-rename-fails")
    c.file("lib.rel", LIB_AB)
    c.file("c.rel", C_REL)
    # A backup name held by a folder with a file in it can be neither deleted
    # nor replaced by the library.
    c.folder("lib.bak")
    c.run("tvr lib -a c", 255, TVR_BANNER + "Reading lib.rel\nReading c.rel\nReconstructing lib.rel\n",
          tvr_error(4, "Cannot rename:  lib.rel"))
    # The old library stays in place and the new one waits under the temporary name.
    c.finish({"lib.rel": LIB_AB, "lib.$$$": LIB_ABC, "lib.bak/keep": b""})


def tvr_interrupted_rebuild():
    c = Case("tvr-interrupted-rebuild")
    # A complete library under the temporary name, none under the library's
    # name (a new library whose run ended before its rename, or a library
    # removed after a run that was killed there). No run takes that for a new
    # library: each one names the file it would lose and stops, and neither
    # file is touched. The backup is no such copy, and is not named.
    c.file("lib.bak", LIB_AB)
    c.file("lib.$$$", LIB_ABC)
    c.file("c.rel", C_REL)
    lost = tvr_error(10, "Library not found; recover it from:  lib.$$$")
    c.run("tvr lib -m", 255, TVR_BANNER, lost)
    c.run("tvr lib -a c", 255, TVR_BANNER, lost)
    c.run("tvr lib -d C", 255, TVR_BANNER, lost)
    c.finish({"lib.bak": LIB_AB, "lib.$$$": LIB_ABC}, ["lib.rel"])


def tvr_bad_inputs():
    c = Case("tvr-bad-inputs")
    c.file("lib.rel", LIB_AB)
    c.file("c.rel", C_REL)
    c.file("cutlib.rel", LIB_AB[:-1])
    midlib = LIB_AB[:len(MOD_A) + 2]
    c.file("midlib.rel", midlib)
    c.file("emptylib.rel", b"")
    c.file("empty.rel", b"")
    c.file("cut.rel", C_REL[:-3])
    c.folder("adir.rel")
    c.folder("dirlib.rel")
    c.folder("cmddir.tvr")
    c.run("tvr cutlib -m", 255, TVR_BANNER + "Reading cutlib.rel\n",
          tvr_error(5, "cutlib.rel is not a proper .REL file"))
    c.run("tvr midlib -d A", 255, TVR_BANNER + "Reading midlib.rel\n",
          tvr_error(5, "midlib.rel is not a proper .REL file"))
    c.run("tvr emptylib -m", 255, TVR_BANNER + "Reading emptylib.rel\n",
          tvr_error(5, "emptylib.rel is not a proper .REL file"))
    c.run("tvr lib -a empty", 255, TVR_BANNER + "Reading lib.rel\nReading empty.rel\n",
          tvr_error(5, "empty.rel is not a proper .REL file"))
    c.run("tvr lib -a c cut", 255, TVR_BANNER + "Reading lib.rel\nReading c.rel\nReading cut.rel\n",
          tvr_error(5, "cut.rel is not a proper .REL file"))
    c.run("tvr lib -a adir", 255, TVR_BANNER + "Reading lib.rel\n",
          tvr_error(2, "Cannot open:  adir.rel"))
    c.run("tvr lib -f cmddir", 255, TVR_BANNER + "Reading lib.rel\n",
          tvr_error(2, "Cannot open:  cmddir.tvr"))
    # A folder in the library's place cannot be opened, so it is a new library,
    # and it cannot be created either.
    c.run("tvr dirlib -a c", 255, TVR_BANNER + "New library:  dirlib.rel\nReading c.rel\n",
          tvr_error(2, "Cannot open:  dirlib.rel"))
    c.finish({"lib.rel": LIB_AB, "cutlib.rel": LIB_AB[:-1], "midlib.rel": midlib,
              "emptylib.rel": b"", "dirlib.rel/keep": b""},
             ["lib.bak", "lib.$$$", "cutlib.bak", "cutlib.$$$", "midlib.bak", "midlib.$$$",
              "emptylib.bak", "emptylib.$$$", "dirlib.$$$"])


# ---------------------------------------------------------------- assembler

ASM_BANNER = ("\nTalvane Macro Assembler\n"
              "Relocatable 65C02 cross assembler for PC-DOS 2.0  (TVX6502 v1.85L)\n")
PROG = b"START:\tNOP\n\tEND\n"
# NOP (0xEA) at 0000, then the end record without a start address.
PROG_HEX = hex_record(0x0000, [0xEA]) + HEX_END
assert PROG_HEX == ":01000000EA15\n:00000001FF\n"


def symbol_file(module, symbols=()):
    """The first letter of the module name gets bit 7; symbols are (value, name)."""
    head = b"FFFF " + bytes([ord(module[0]) | 0x80]) + module[1:].encode() + b"\r\n"
    return head + b"".join(b"%04X %s\r\n" % (v, n.encode()) for v, n in symbols)


def asm_reading(name):
    return ASM_BANNER + "\nReading %s\n" % name


def cannot_create(name, reason="Not a directory"):
    """The lines of an output that cannot be created, with the host's reason."""
    return "\nCannot open:  %s -- %s\nContinuing without this file...\n" % (name, reason)


def tvx_full_disk():
    c = Case("tvx6502-full-disk")
    c.file("prog.asm", PROG)
    c.file("err.asm", b"\tNOP\n\tLDA <$1234\n")
    for ext in ("rel", "xrf", "prn", "hex", "sym", "err"):
        c.full_disk("full." + ext)
    # Every output fails as it is closed; the run goes on and the count of
    # errors does not change, but the outputs it meant to write make the status 255.
    c.run("tvx6502 prog -r full -x full -p full -h full -s full", 255,
          asm_reading("prog.asm") + "Starting Pass Two\nWriting full.rel\nWriting full.xrf\n"
          "Writing full.prn\nWriting full.hex\nWriting full.sym\n",
          "".join("Close error on:  full.%s\n" % e for e in ("rel", "xrf", "prn", "hex", "sym"))
          + "\n0 errors\n")
    # The error file is created at the first error text, which then goes to it alone.
    c.run("tvx6502 err -e full -nh -ns", 255,
          asm_reading("err.asm") + "Starting Pass Two\nWriting full.err\n",
          "Close error on:  full.err\n\n1 error\n")
    c.finish({}, ["prog.hex", "prog.sym", "prog.rel", "err.hex", "err.err"])


def tvx_unwritable_folder():
    c = Case("tvx6502-unwritable-folder")
    c.file("prog.asm", PROG)
    c.file("notadir", "a file, not a folder\n")
    c.run("tvx6502 prog -r notadir/a -x notadir/a -p notadir/a -h notadir/a -s notadir/a", 255,
          asm_reading("prog.asm") + "Starting Pass Two\n",
          "".join(cannot_create("notadir/a." + e) for e in ("rel", "xrf", "prn", "hex", "sym"))
          + "\n0 errors\n")
    # An output that cannot be created does not keep the others from being written.
    c.run("tvx6502 prog -p notadir/a", 255,
          asm_reading("prog.asm") + "Starting Pass Two\nWriting prog.hex\nWriting prog.sym\n",
          cannot_create("notadir/a.prn") + "\n0 errors\n")
    c.finish({"prog.hex": PROG_HEX, "prog.sym": symbol_file("prog", [(0, "START")])},
             ["prog.rel", "prog.prn"])


def tvx_bad_inputs():
    c = Case("tvx6502-bad-inputs")
    c.folder("adir.asm")
    c.file("empty.asm", b"")
    c.file("empty.lib", b"")
    c.file("nonl.asm", b"START:\tNOP")
    c.file("inc.asm", b"\tINCLUDE 'incdir'\n\tEND\n")
    c.folder("incdir.lib")
    c.file("inc2.asm", b"\tINCLUDE 'empty.lib'\n" + PROG)
    c.run("tvx6502 adir", 255, ASM_BANNER, "\nCannot open:  adir.asm\n")
    c.run("tvx6502 empty", 0,
          asm_reading("empty.asm") + "Starting Pass Two\nWriting empty.hex\nWriting empty.sym\n",
          "\n0 errors\n")
    # The last line is cut before its newline.
    c.run("tvx6502 nonl", 0,
          asm_reading("nonl.asm") + "Starting Pass Two\nWriting nonl.hex\nWriting nonl.sym\n",
          "\n0 errors\n")
    c.run("tvx6502 inc", 255, asm_reading("inc.asm"), "\nCannot open:  incdir.lib\n")
    c.run("tvx6502 inc2", 0,
          asm_reading("inc2.asm") + "Reading empty.lib\nStarting Pass Two\n"
          "Writing inc2.hex\nWriting inc2.sym\n",
          "\n0 errors\n")
    c.finish({"empty.hex": HEX_END, "empty.sym": symbol_file("empty"),
              "nonl.hex": PROG_HEX, "nonl.sym": symbol_file("nonl", [(0, "START")]),
              "inc2.hex": PROG_HEX, "inc2.sym": symbol_file("inc2", [(0, "START")])},
             ["adir.hex", "inc.hex", "inc.sym"])


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(out, exist_ok=True)
    os.chdir(out)
    tvk_full_disk()
    tvk_unwritable_folder()
    tvk_bad_inputs()
    tvr_full_disk()
    tvr_unwritable_folder()
    tvr_rename_fails()
    tvr_interrupted_rebuild()
    tvr_bad_inputs()
    tvx_full_disk()
    tvx_unwritable_folder()
    tvx_bad_inputs()


if __name__ == "__main__":
    main()
