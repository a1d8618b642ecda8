#!/usr/bin/env bash
# Links real programs with tvk -b and compares each binary or PRG image with
# the HEX file of the same link converted by objcopy and by srec_cat (their
# address ranges worked out from the sources), and with 64tass's -b and
# --cbm-prg output of the same program written for 64tass (src/*.s). Each
# comparison runs when its tool is installed.
#   images_test.sh <bin> <source folder> <work folder>
# Exits 77 (skipped) when none of objcopy, srec_cat and 64tass is installed.
source "$(dirname "$0")/image_checks.sh"
# link ARGS...: tvk with its output kept; a failure is reported.
link() { "$bin/tvk" -q "$@" >tvk.out 2>&1 || { cat tvk.out; bad "tvk $* failed"; }; }

for f in main sub basic; do "$bin/tvx6502" "$f" -q || bad "tvx6502 $f failed"; done
"$bin/tvx6502" rom -r -nh -ns -q || bad "tvx6502 rom -r failed"

# Two modules at $1000: code 0x000B bytes, then the data with its DS gap, up to 0x1012.
link main sub -c 0x1000 -b
have objcopy && objcopy -I ihex -O binary --gap-fill 0xFF main.hex main-objcopy.bin && same main.bin main-objcopy.bin objcopy
have srec_cat && hex_to_bin main.hex 0xFF 0x1000 0x1013 main-srec.bin && same main.bin main-srec.bin srec_cat
if have 64tass; then
  # 64tass leaves its gaps 0.
  link main sub -c 0x1000 -b zero.bin -p 0 -nh -ns
  64tass -q -b -o two64.bin two.s && same zero.bin two64.bin "64tass -b"
  link main sub -c 0x1000 -b main.prg -p 0 -nh -ns
  64tass -q --cbm-prg -o two64.prg two.s && same main.prg two64.prg "64tass --cbm-prg"
fi

# A ROM of $E000-$FFFF with its vectors at the top, and the same ROM in a 16 KiB part from $C000.
link rom -b -r \$E000:\$FFFF
have objcopy && objcopy -I ihex -O binary --gap-fill 0xFF rom.hex rom-objcopy.bin && same rom.bin rom-objcopy.bin objcopy
have srec_cat && hex_to_bin rom.hex 0xFF 0xE000 0x10000 rom-srec.bin && same rom.bin rom-srec.bin srec_cat
link rom -b rom16.bin -r C000h:FFFFh -p EA -nh -ns
have srec_cat && hex_to_bin rom.hex 0xEA 0xC000 0x10000 rom16-srec.bin && same rom16.bin rom16-srec.bin srec_cat
[ "$(stat -c %s rom16.bin)" = 16384 ] || bad "rom16.bin is not 16384 bytes"
if have 64tass; then
  link rom -b rom0.bin -r E000:FFFF -p 0 -nh -ns
  64tass -q --m65c02 -b -o rom64.bin rom.s && same rom0.bin rom64.bin "64tass -b"
fi
# Outgrowing the ROM is an error, not a bigger file.
"$bin/tvk" -q rom -b small.bin -r E000:EFFF >small.out 2>&1
[ $? -eq 1 ] || bad "tvk rom -r E000:EFFF did not end with status 1"
grep -q "Error 19 -- ASEG byte at 0xFFFA is outside the image range" small.out || { cat small.out; bad "no error 19"; }
[ -e small.bin ] && bad "small.bin was written"

# A C64 program: a PRG loaded at $0801 with its BASIC line.
link basic -c 801 -b basic.prg
if have objcopy; then
  objcopy -I ihex -O binary --gap-fill 0xFF basic.hex basic-objcopy.bin &&
    { printf '\001\010'; cat basic-objcopy.bin; } >basic-objcopy.prg && same basic.prg basic-objcopy.prg "objcopy with a load address"
fi
have 64tass && 64tass -q --cbm-prg -o basic64.prg basic.s && same basic.prg basic64.prg "64tass --cbm-prg"

echo "$compared images compared"
exit $fail
