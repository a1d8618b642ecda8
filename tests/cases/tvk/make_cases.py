#!/usr/bin/env python3
"""Writes the input REL files and the expected outputs of the tvk end-to-end cases.

The REL bits are encoded here from the format's rules (fields most significant bit
first, 16-bit values low byte first), independently of the kit's own writer; HEX
records get their checksums from the Intel HEX rule. It writes the case folders
beside itself, or below the folder given as its argument; it can be run from any
folder.
"""
import os
import sys

# Where the case folders go: this script's folder, or the folder given.
OUT = sys.argv[1] if __name__ == "__main__" and len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))

ABS, CODE, DATA, COMMON = 0, 1, 2, 3


class Rel:
    def __init__(self):
        self.bits = []

    def put(self, n, value):
        for i in range(n - 1, -1, -1):
            self.bits.append((value >> i) & 1)

    def word(self, value):
        self.put(8, value & 0xFF)
        self.put(8, value >> 8)

    def flush(self):
        while len(self.bits) % 8:
            self.bits.append(0)

    def byte(self, b):
        self.put(1, 0)
        self.put(8, b)
        return self

    def reloc(self, t, value):
        self.put(1, 1)
        self.put(2, t)
        self.word(value)
        return self

    def special(self, code, address=None, name=None):
        self.put(7, 0x40 + code)
        if address is not None:
            self.put(2, address[0])
            self.word(address[1])
        if name is not None:
            self.put(3, len(name))
            for c in name:
                self.put(8, ord(c))
        return self

    def module(self, name, cseg=0, dseg=0):
        self.special(2, name=name)
        self.special(10, (ABS, dseg))
        return self.special(13, (CODE, cseg))

    def entry(self, name, t, value):
        self.special(0, name=name)
        return self.special(7, (t, value), name)

    def end(self, t=ABS, value=0):
        self.special(14, (t, value))
        self.flush()
        return self

    def data(self):
        self.put(7, 0x4F)
        self.flush()
        out = bytearray()
        for i in range(0, len(self.bits), 8):
            v = 0
            for b in self.bits[i:i + 8]:
                v = (v << 1) | b
            out.append(v)
        return bytes(out)


def hex_record(address, data):
    total = len(data) + (address >> 8) + (address & 0xFF) + sum(data)
    body = "%02X%04X00" % (len(data), address) + "".join("%02X" % b for b in data)
    return ":" + body + "%02X" % ((0x100 - (total & 0xFF)) & 0xFF) + "\r\n"


def end_record(start):
    total = (start >> 8) + (start & 0xFF) + 1
    return ":00%04X01%02X\r\n" % (start, (0x100 - (total & 0xFF)) & 0xFF)


def crlf(text):
    return text.replace("\n", "\r\n")


BANNER = "\nTalvane Linker\nUniversal cross linker for PC-DOS v2.0 (TVK v2.02L)\n"


def write(path, content):
    path = os.path.join(OUT, path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(content if isinstance(content, bytes) else content.encode("latin-1"))


def case(name, cmd, inputs, status, stdout="", stderr="", files=None, absent=()):
    write(f"{name}/cmd", cmd + "\n")
    for file, data in inputs.items():
        write(f"{name}/in/{file}", data)
    write(f"{name}/expected/status", f"{status}\n")
    if stdout:
        write(f"{name}/expected/stdout", crlf(stdout))
    if stderr:
        write(f"{name}/expected/stderr", crlf(stderr))
    for file, data in (files or {}).items():
        write(f"{name}/expected/files/{file}", data)
    if absent:
        write(f"{name}/expected/absent", "".join(a + "\n" for a in absent))


def main_and_io():
    main = Rel()
    main.special(2, name="MAIN").special(0, name="START")
    main.special(10, (ABS, 2)).special(13, (CODE, 6))
    main.byte(0x20).byte(0).byte(0).byte(0x4C).reloc(CODE, 0)
    main.special(6, (CODE, 1), "PUTC")
    main.special(7, (CODE, 0), "START")
    main.end(CODE, 3)
    io = Rel().module("IO", 1).entry("PUTC", CODE, 0).byte(0x60).end()
    return main.data(), io.data()


def basic():
    main, io = main_and_io()
    summary = "\nSegments used:\n\n\t CSEG  base: 0x0000  size: 0x0007\n\t DSEG  base: 0x0007  size: 0x0002\n"
    case("basic", "tvk main io -m -x", {"main.rel": main, "io.rel": io}, 0,
         stdout=BANNER + "\nReading main.rel\nReading io.rel\nWriting main.map\n" + summary +
         "\nReading files for pass 2\nWriting main.xrf\nWriting main.hex\nWriting main.sym\n",
         files={
             "main.hex": hex_record(0, [0x20, 0x06, 0x00, 0x4C, 0x00, 0x00]) + hex_record(6, [0x60]) + end_record(3),
             "main.map": crlf(summary + "\n\nModules:\n\n"
                              "\tModule:\tMAIN\t CSEG  base: 0x0000  size: 0x0006\n"
                              "\t\t\t DSEG  base: 0x0007  size: 0x0002\n\n"
                              "\tModule:\tIO\t CSEG  base: 0x0006  size: 0x0001\n\n\n"
                              "Labels:\n\n\tPUTC\t0x0006\t\tSTART\t0x0000\t\n\n\n"),
             "main.sym": crlf("FFFF \xCDAIN\n0000 START\nFFFF \xC9O\n0006 PUTC\n"),
             "main.xrf": crlf("M MAIN\t0000\t0007\ng PUTC\t0001\nG START\t0000\nM IO\t0006\t0009\nG PUTC\t0006\n"),
         })


def devices():
    # A device name keeps meaning its device with the extension the linker adds:
    # NUL.map discards the map, CON.xrf is the console, and neither is a file.
    main, io = main_and_io()
    summary = "\nSegments used:\n\n\t CSEG  base: 0x0000  size: 0x0007\n\t DSEG  base: 0x0007  size: 0x0002\n"
    xref = "M MAIN\t0000\t0007\ng PUTC\t0001\nG START\t0000\nM IO\t0006\t0009\nG PUTC\t0006\n"
    case("devices", "tvk main io -m NUL -x CON", {"main.rel": main, "io.rel": io}, 0,
         stdout=BANNER + "\nReading main.rel\nReading io.rel\nWriting NUL.map\n" + summary +
         "\nReading files for pass 2\nWriting CON.xrf\nWriting main.hex\n" + xref + "Writing main.sym\n",
         files={
             "main.hex": hex_record(0, [0x20, 0x06, 0x00, 0x4C, 0x00, 0x00]) + hex_record(6, [0x60]) + end_record(3),
             "main.sym": crlf("FFFF \xCDAIN\n0000 START\nFFFF \xC9O\n0006 PUTC\n"),
         },
         absent=["NUL.map", "CON.xrf", "main.map", "main.xrf"])


def command_file():
    main, io = main_and_io()
    case("command_file", "tvk -f build", {"main.rel": main, "io.rel": io, "build.tvk": "main\r\n-nh -s out\r\n-f more"},
         1, stdout=BANNER, stderr="\nError 2 -- Cannot open:  more.tvk\n", absent=["out.sym", "main.hex"])
    case("command_file_nested", "tvk -f build -nh",
         {"main.rel": main, "io.rel": io, "build.tvk": "main\r\n-f more\t-s out", "more.tvk": "io"}, 0,
         stdout=BANNER + "\nReading main.rel\nReading io.rel\n"
         "\nSegments used:\n\n\t CSEG  base: 0x0000  size: 0x0007\n\t DSEG  base: 0x0007  size: 0x0002\n"
         "\nReading files for pass 2\nWriting out.sym\n",
         files={"out.sym": crlf("FFFF \xCDAIN\n0000 START\nFFFF \xC9O\n0006 PUTC\n")}, absent=["main.hex"])


def usage():
    text = ("\nUsage:\tTVK [option(s)]\n"
            "\n  options:\t\t\t\tdefault:\n"
            "\t\t[d:]filename[.ext]\n"
            "\t  -l\t[d:]filename[.ext]\n"
            "\t  -i\t[d:]filename[.ext]\n\n"
            "\t  -[n]h\t[d:][filename][.ext]\t\t-h <userfile>.hex\n"
            "\t  -[n]m\t[d:][filename][.ext]\t\t-nm\n"
            "\t  -[n]s\t[d:][filename][.ext]\t\t-s <userfile>.sym\n"
            "\t  -[n]x\t[d:][filename][.ext]\t\t-nx\n\n"
            "\t  -[n]a\t\t\t\t\t-a\n"
            "\t  -[n]c\t[hex address]\t\t\t-c\n"
            "\t  -[n]d\t[hex address]\t\t\t-d\n"
            "\t  -[n]o\t[hex address]\t\t\t-o\n\n"
            "\t  -[n]v\t[hex address][:hex address]\t-nv\n"
            "\t  -[n]y\t\t\t\t\t-y\n"
            "\t  -[n]u\t\t\t\t\t-nu\n"
            "\t  -f\t[d:]filename[.ext]\n")
    case("usage", "tvk", {}, 1, stdout=BANNER, stderr=text)
    case("usage_trailing_n", "tvk prog -n", {}, 1, stdout=BANNER, stderr=text)


def libraries():
    main = Rel().module("MAIN").special(6, (ABS, 0), "AA").end().data()
    lib = Rel()
    lib.module("BMOD").entry("BB", ABS, 0x1234).end()
    lib.module("AMOD").special(6, (ABS, 0), "BB").entry("AA", ABS, 0x0010).end()
    lib.module("CMOD").special(6, (ABS, 0), "AA").entry("CC", ABS, 0x0020).end()
    lib = lib.data()
    case("library_iterative", "tvk main -i lib -nh -m", {"main.rel": main, "lib.rel": lib}, 0,
         stdout=BANNER + "\nReading main.rel\nScanning lib.rel\nWriting main.map\n\nSegments used:\n\n"
         "\nReading files for pass 2\nWriting main.sym\n",
         files={
             "main.map": crlf("\nSegments used:\n\n\n\nModules:\n\n\tModule:\tMAIN\n\tModule:\tAMOD\n\tModule:\tBMOD\n\n"
                              "Labels:\n\n\tAA\t0x0010\t\tBB\t0x1234\t\n\n\n"),
             "main.sym": crlf("FFFF \xCDAIN\nFFFF \xC1MOD\n0010 AA\nFFFF \xC2MOD\n1234 BB\n"),
         })
    case("library_plain_leaves_undefined", "tvk main -l lib -m", {"main.rel": main, "lib.rel": lib}, 1,
         stdout=BANNER + "\nReading main.rel\nScanning lib.rel\nWriting main.map\n"
         "\nUndefined Labels:\n\n\tBB\n\nSegments used:\n\n\n",
         stderr="\nError 9 -- Undefined or Multi-defined labels\n",
         files={"main.map": crlf("\nUndefined Labels:\n\n\tBB\n\n\nSegments used:\n\n\n\nModules:\n\n"
                                 "\tModule:\tMAIN\n\tModule:\tAMOD\n\nLabels:\n\n\tAA\t0x0010\t\tBB\t0x****\t\n\n\n")},
         absent=["main.hex", "main.sym"])
    case("library_never_opened", "tvk lib -l missing -nh -ns", {"lib.rel": lib}, 0,
         stdout=BANNER + "\nReading lib.rel\nScanning missing.rel\n\nSegments used:\n\n\nReading files for pass 2\n")


def output_over_input():
    main, _ = main_and_io()
    only = Rel().module("ONE", 1).byte(0xEA).end().data()
    case("output_over_input", "tvk one -s one.rel", {"one.rel": only}, 1,
         stdout=BANNER + "\nReading one.rel\n\nSegments used:\n\n\t CSEG  base: 0x0000  size: 0x0001\n"
         "\nReading one.rel for pass 2\nWriting one.hex\n",
         stderr="\nError 2 -- Cannot open:  one.rel\n", files={"one.rel": only,
                                                             "one.hex": hex_record(0, [0xEA]) + end_record(0)})


def divide_by_zero():
    r = Rel().module("DIV", 2)
    # RpnValue 0x1234, RpnValue 0, Divide, StoreWord, then two placeholder bytes.
    for value in (0x1234, 0):
        r.special(4, name="C\x00" + chr(value & 0xFF) + chr(value >> 8))
    r.special(4, name="A\x0A").special(4, name="A\x02").byte(0).byte(0).end()
    case("divide_by_zero", "tvk div -c 100 -ns", {"div.rel": r.data()}, 0,
         stdout=BANNER + "\nReading div.rel\n\nSegments used:\n\n\t CSEG  base: 0x0100  size: 0x0002\n"
         "\nReading div.rel for pass 2\nWriting div.hex\n",
         stderr="\nWarning 11 -- Invalid link item (RPN) -- Divide by zero at 0x0100\n",
         files={"div.hex": hex_record(0x100, [0x34, 0x12]) + end_record(0)})


if __name__ == "__main__":
    basic()
    devices()
    command_file()
    usage()
    libraries()
    output_over_input()
    divide_by_zero()
