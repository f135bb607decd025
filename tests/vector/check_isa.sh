#!/bin/sh
# check_isa.sh OBJDUMP baseline|wide FILE [ALLOWED_OBJECT...]
#
# Disassembles FILE (an object or a static library) and looks for VEX- or
# EVEX-encoded instructions: AVX/AVX-512 mnemonics (v...), opmask
# instructions (k...), ymm/zmm/opmask registers, and the VEX-encoded BMI
# instructions.
#   baseline: fails when any object other than the ALLOWED ones (compiled with
#             their own wider flags) contains one; lists the offenders.
#   wide:     fails when none is found (shows the check can see them).
objdump=$1 mode=$2 file=$3
shift 3
allowed=" $* "

"$objdump" -d --no-show-raw-insn "$file" | awk -v allowed="$allowed" -v mode="$mode" '
    /file format/ {
        member = $1; sub(/:$/, "", member)
        skip = index(allowed, " " member " ") > 0
        next
    }
    /^ *[0-9a-f]+:\t/ {
        if (skip) next
        split($0, field, "\t")
        insn = field[2]
        mnemonic = insn; sub(/ .*/, "", mnemonic)
        if (mnemonic ~ /^v/ && mnemonic !~ /^ver[rw]$/ ||
            mnemonic ~ /^k(and|andn|or|xor|xnor|not|mov|shift|test|ortest|add|unpck)/ ||
            mnemonic ~ /^(andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx)$/ ||
            insn ~ /%[yz]mm|%k[0-7]/) {
            found++
            if (mode == "baseline" && shown < 20) { print member ": " insn; shown++ }
        }
    }
    END {
        if (mode == "baseline") {
            if (found) { print found " VEX/EVEX instructions in baseline objects"; exit 1 }
            print "no VEX/EVEX instructions in baseline objects"
        } else {
            if (!found) { print "no VEX/EVEX instruction found in the wide-ISA probe"; exit 1 }
            print found " VEX/EVEX instructions found in the wide-ISA probe"
        }
    }'
