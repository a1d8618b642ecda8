#!/usr/bin/env python3
"""Writes the tvx6502 cases of the source warnings and of error 28.

Each case assembles its source twice: with the warnings on (the default) and
with -nw, the second run writing its outputs under other names. The expected
outputs of both runs are the same bytes, worked out here from the rules of the
formats: listing lines and pages, Intel HEX records with their checksums, the
symbol file, and REL bits through the linker cases' encoder. The warnings are
the only difference, on standard error. It writes beside itself, or into the
folder given as its argument (as tests/cases/check_generated.sh does).
"""
import os
import runpy
import sys

OUT = sys.argv[1] if __name__ == "__main__" and len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
_tvk = runpy.run_path(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tvk", "make_cases.py"))
Rel, hex_record, end_record, case = _tvk["Rel"], _tvk["hex_record"], _tvk["end_record"], _tvk["case"]
# The borrowed writer writes below the folder its own module names: this one.
case.__globals__["OUT"] = OUT
ABS, CODE = 0, 1

BANNER = "\nTalvane Macro Assembler\nRelocatable 65C02 cross assembler for PC-DOS 2.0  (TVX6502 v1.85L)\n"
HEADER = "Talvane Macro Assembler  65C02 cross assembler for PC-DOS 2.0  v1.85L  Page %u\n"
PAGE = 66


def crlf(text):
    return text.replace("\n", "\r\n")


def summary(errors):
    return "\n%u error%s\n" % (errors, "" if errors == 1 else "s")


def listing(module, body, symbols, errors=0):
    """A listing of two pages: the body and the error count, then the symbol
    table (value, name; sorted by name) in columns of 23."""
    head = lambda n: HEADER % n + " " * 62 + "Module:  " + module + "\n\n"
    page1 = head(1) + "".join(line + "\n" for line in body) + "\n     %u error%s\n" % (errors, "" if errors == 1 else "s")
    page1 += "\n" * (PAGE - page1.count("\n"))
    table = ""
    for i, (value, name) in enumerate(sorted(symbols, key=lambda s: s[1])):
        table += " " * ((23 - len(table.split("\n")[-1]) % 23) % 23)
        table += "  %04X %s" % (value, name)
        if i % 3 == 2 or i == len(symbols) - 1:
            table += "\n"
    page2 = head(2) + table + "\n"
    page2 += "\n" * (PAGE - page2.count("\n"))
    return crlf(page1 + page2)


def symbol_file(module, symbols):
    """The module line with bit 7 of its first letter set, then the symbols by value (equal values by name)."""
    text = "FFFF " + chr(ord(module[0]) | 0x80) + module[1:] + "\n"
    for value, name in sorted(symbols, key=lambda s: (s[0], s[1])):
        text += "%04X %s\n" % (value, name)
    return crlf(text)


def hex_file(address, data, start):
    """Records of 32 bytes from one address on, then the end record."""
    text = ""
    for at in range(0, len(data), 32):
        text += hex_record(address + at, data[at:at + 32])
    return text + end_record(start)


def symbol_hash(name):
    """The 16-bit pair sum of a name modulo 201: the order of the hash chains."""
    total = 0
    for i in range(0, len(name), 2):
        total += ord(name[i]) * 16 + (ord(name[i + 1]) if i + 1 < len(name) else 0)
    return (total & 0xFFFF) % 201


def warning(file, line, number, text):
    return "%s: Line %u: Warning %u:  %s\n" % (file, line, number, text)


def name_alone():
    src = "\tORG\t$200\n\tPHZ\nSTART:\tNOP\n\tINCA\t; meant INC A\n\tBRA\tSTART\n\tEND\tSTART\n"
    # PHZ and INCA are labels at 0200 and 0201; BRA START branches back 3 bytes.
    body = ["0200            \tORG\t$200", "0200            \tPHZ", "0200 EA         START:\tNOP",
            "0201            \tINCA\t; meant INC A", "0201 80FD       \tBRA\tSTART", "0203            \tEND\tSTART"]
    symbols = [(0x200, "PHZ"), (0x200, "START"), (0x201, "INCA")]
    files = {"warn.prn": listing("warn", body, symbols), "warn.hex": hex_file(0x200, [0xEA, 0x80, 0xFD], 0x200),
             "warn.sym": symbol_file("warn", symbols)}
    files.update({"quiet" + name[4:]: data for name, data in files.items()})
    out = lambda stem: BANNER + "\nReading warn.asm\nStarting Pass Two\nWriting %s.prn\nWriting %s.hex\nWriting %s.sym\n" % (
        stem, stem, stem)
    case("warn-name-alone", "tvx6502 warn -p\ntvx6502 warn -nw -pquiet -hquiet -squiet", {"warn.asm": src}, "0 0",
         stdout=out("warn") + out("quiet"),
         stderr=warning("warn.asm", 2, 1, '"PHZ" alone is taken as a label')
         + warning("warn.asm", 4, 1, '"INCA" alone is taken as a label') + summary(0) + summary(0),
         files=files)


def long_line():
    db = "\tDB\t1" + ",1" * 61 + ",22"  # 130 characters: the ",3" after them is cut off
    assert len(db) == 130
    comment = "\tNOP\t; " + "a comment that goes on " * 6  # cut inside its comment: no warning
    assert len(comment) > 130
    src = "\tORG\t$300\n" + db + ",3\n" + comment + "\n\tEND\n"
    files = {"long.hex": hex_file(0x300, [1] * 62 + [22, 0xEA], 0), "long.sym": symbol_file("long", [])}
    files.update({"quiet" + name[4:]: data for name, data in files.items()})
    out = lambda stem: BANNER + "\nReading long.asm\nStarting Pass Two\nWriting %s.hex\nWriting %s.sym\n" % (stem, stem)
    case("warn-long-line", "tvx6502 long\ntvx6502 long -nw -hquiet -squiet", {"long.asm": src}, "0 0",
         stdout=out("long") + out("quiet"),
         stderr=warning("long.asm", 2, 2, "Line longer than 130 characters - the rest is ignored") + summary(0) + summary(0),
         files=files)


def module(name, publics, externals, code, end_items):
    """A CSEG module: header, the code bytes (("b", byte) or ("chain", 0) for an
    external's first chain word), then the trailer items in hash-chain order."""
    r = Rel()
    r.special(2, name=name)
    for p in publics:
        r.special(0, name=p[:6])
    r.special(10, (ABS, 0)).special(13, (CODE, len(code)))
    r.special(11, (CODE, 0))  # the CSEG switch
    for b in code:
        r.byte(b)
    for _, kind, sym, value in sorted(end_items, key=lambda e: e[0]):
        if kind == "entry":
            r.special(7, (CODE, value), sym[:6])
        else:
            r.special(6, (CODE, value), sym[:6])
    r.end()
    return r.data()


def rel_names():
    src = "\tPUBLIC\tPRINTHEX8\n\tEXTRN\tPUTCHARACTER\n\tCSEG\nPRINTHEX8:\tJSR\tPUTCHARACTER\n\tRTS\n\tEND\n"
    # JSR's word is the first (and last) link of PUTCHARACTER's chain, at CSEG 1.
    rel = module("names", ["PRINTHEX8"], ["PUTCHARACTER"], [0x20, 0, 0, 0x60],
                 [(symbol_hash("PRINTHEX8"), "entry", "PRINTHEX8", 0),
                  (symbol_hash("PUTCHARACTER"), "chain", "PUTCHARACTER", 1)])
    out = lambda stem: BANNER + "\nReading names.asm\nStarting Pass Two\nWriting %s.rel\n" % stem
    case("warn-rel-names", "tvx6502 names\ntvx6502 names -nw -rquiet", {"names.asm": src}, "0 0",
         stdout=out("names") + out("quiet"),
         stderr=warning("names.asm", 1, 3, '"PRINTHEX8" is cut to 6 characters in the REL module')
         + warning("names.asm", 2, 3, '"PUTCHARACTER" is cut to 6 characters in the REL module')
         + summary(0) + summary(0),
         files={"names.rel": rel, "quiet.rel": rel})


def name_clash():
    src = "\tPUBLIC\tPRINTHEX8\n\tEXTRN\tPRINTHEX16,PUTC\n\tCSEG\nPRINTHEX8:\tJSR\tPUTC\n\tRTS\n\tEND\n"
    # PRINTHEX16 would be PRINTH too: error 28, and it is not declared, so PRINTH
    # stays PRINTHEX8's entry and PUTC is the only external.
    rel = module("clash", ["PRINTHEX8"], ["PUTC"], [0x20, 0, 0, 0x60],
                 [(symbol_hash("PRINTHEX8"), "entry", "PRINTHEX8", 0), (symbol_hash("PUTC"), "chain", "PUTC", 1)])
    error = ("0000            \tEXTRN\tPRINTHEX16,PUTC\n                \t     \t^\n"
             'clash.asm: Line 2: Error 28:  Name is the same as "PRINTHEX8" in its first 6 characters\n\n')
    out = lambda stem: BANNER + "\nReading clash.asm\nStarting Pass Two\nWriting %s.rel\n" % stem + error
    case("error-name-clash", "tvx6502 clash\ntvx6502 clash -nw -rquiet", {"clash.asm": src}, "255 255",
         stdout=out("clash") + out("quiet"),
         stderr=warning("clash.asm", 1, 3, '"PRINTHEX8" is cut to 6 characters in the REL module')
         + summary(1) + summary(1),
         files={"clash.rel": rel, "quiet.rel": rel})


def macro_twice():
    src = "SWAP\tMACRO\tA\n\tLDA\t#A#\n\tENDM\nSWAP\tMACRO\tB\n\tLDX\t#B#\n\tENDM\n\tSWAP\t$12\n\tEND\n"
    # Both definition lines are error 15 (its caret at the line start), and the
    # call expands the first definition: LDA $12.
    files = {"twice.hex": hex_file(0, [0xA5, 0x12], 0), "twice.sym": symbol_file("twice", [])}
    files.update({"quiet" + name[5:]: data for name, data in files.items()})
    errors = "".join("0000            SWAP\tMACRO\t%s\n                ^\ntwice.asm: Line %u: Error 15:  Missing label\n\n"
                     % (param, line) for param, line in (("A", 1), ("B", 4)))
    out = lambda stem: (BANNER + "\nReading twice.asm\nStarting Pass Two\n" + errors
                        + "Writing %s.hex\nWriting %s.sym\n" % (stem, stem))
    case("warn-macro-twice", "tvx6502 twice\ntvx6502 twice -nw -hquiet -squiet", {"twice.asm": src}, "255 255",
         stdout=out("twice") + out("quiet"),
         stderr=warning("twice.asm", 4, 4, 'Macro "SWAP" defined again - its first definition is kept')
         + summary(2) + summary(2),
         files=files)


if __name__ == "__main__":
    name_alone()
    macro_twice()
    long_line()
    rel_names()
    name_clash()
