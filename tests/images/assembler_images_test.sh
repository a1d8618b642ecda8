#!/usr/bin/env bash
# Assembles absolute programs with tvx6502 -b and compares each binary or PRG
# image with the HEX file of the same run converted by objcopy and by srec_cat
# (their address ranges worked out from the sources), and with 64tass's -b and
# --cbm-prg output of the same program written for 64tass (src/*.s). Each
# comparison runs when its tool is installed.
#   assembler_images_test.sh <bin> <source folder> <work folder>
# Exits 77 (skipped) when none of objcopy, srec_cat and 64tass is installed.
source "$(dirname "$0")/image_checks.sh"
# asm ARGS...: tvx6502 with its output kept; a failure is reported.
asm() { "$bin/tvx6502" "$@" -q >asm.out 2>&1 || { cat asm.out; bad "tvx6502 $* failed"; }; }

# A ROM of $E000-$FFFF with its vectors at the top: the gap between is $FF.
asm rom -b
have objcopy && objcopy -I ihex -O binary --gap-fill 0xFF rom.hex rom-objcopy.bin && same rom.bin rom-objcopy.bin objcopy
have srec_cat && hex_to_bin rom.hex 0xFF 0xE000 0x10000 rom-srec.bin && same rom.bin rom-srec.bin srec_cat
[ "$(stat -c %s rom.bin)" = 8192 ] || bad "rom.bin is not 8192 bytes"

# A C64 program with .ALIGN and .INCBIN, as a binary and as a PRG loaded at $0801.
asm c64 -b
asm c64 -nh -ns -b c64.prg
have objcopy && objcopy -I ihex -O binary c64.hex c64-objcopy.bin && same c64.bin c64-objcopy.bin objcopy
have srec_cat && hex_to_bin c64.hex 0xFF 0x0801 0x0825 c64-srec.bin && same c64.bin c64-srec.bin srec_cat
if have objcopy; then
  { printf '\001\010'; cat c64-objcopy.bin; } >c64-objcopy.prg && same c64.prg c64-objcopy.prg "objcopy with a load address"
fi
if have 64tass; then
  64tass -q -b -o c64-64.bin c64.s && same c64.bin c64-64.bin "64tass -b"
  64tass -q --cbm-prg -o c64-64.prg c64.s && same c64.prg c64-64.prg "64tass --cbm-prg"
fi

echo "$compared images compared"
exit $fail
