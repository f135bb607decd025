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
#   avx:      as wide, and fails on any fused multiply-add or AVX2 instruction
#             (an object for processors with AVX alone).
#   avxfma:   as wide, and fails on any AVX2 instruction (an object for
#             processors with AVX and FMA but without AVX2).
#   avx512f:  as wide, and fails on any instruction of a later AVX-512
#             extension (an object for processors with AVX-512F alone):
#             EVEX-encoded packed operations of 128 or 256 bits (VL), and
#             opmask instructions other than the 16-bit ones of AVX-512F
#             (BW, DQ). The vector length is read from the encoding (the
#             L'L bits of the EVEX prefix), not from the register names: a
#             512-bit conversion from memory names only its ymm destination.
objdump=$1 mode=$2 file=$3
shift 3
allowed=" $* "
raw=--no-show-raw-insn
[ "$mode" = avx512f ] && raw=--show-raw-insn

"$objdump" -d $raw "$file" | awk -v allowed="$allowed" -v mode="$mode" '
    /file format/ {
        member = $1; sub(/:$/, "", member)
        skip = index(allowed, " " member " ") > 0
        next
    }
    /^ *[0-9a-f]+:\t/ {
        if (skip) next
        split($0, field, "\t")
        insn = field[2]
        if (mode == "avx512f") {
            # With raw bytes: the encoding, then the instruction (a line of
            # bytes alone continues the one before).
            if (field[3] == "") next
            evex = field[2] ~ /^(67 )?62 /
            if (evex) {
                # The prefix: 62, then P0, P1, P2; bits 6 and 5 of P2 give
                # the vector length.
                split(field[2], byte, " ")
                p2 = byte[1] == "62" ? byte[4] : byte[5]
                bits = int((index("0123456789abcdef", substr(p2, 1, 1)) - 1) / 2) % 4
            }
            insn = field[3]
        }
        mnemonic = insn; sub(/ .*/, "", mnemonic)
        if (mnemonic ~ /^v/ && mnemonic !~ /^ver[rw]$/ ||
            mnemonic ~ /^k(and|andn|or|xor|xnor|not|mov|shift|test|ortest|add|unpck)/ ||
            mnemonic ~ /^(andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx)$/ ||
            insn ~ /%[yz]mm|%k[0-7]/) {
            found++
            if (mode == "baseline" && shown < 20) { print member ": " insn; shown++ }
        }
        fma = mnemonic ~ /^vf(n)?m(add|sub)/
        # AVX2: integer operations on 256-bit registers, lane-crossing
        # permutes, register broadcasts, gathers and 128-bit integer inserts.
        avx2 = (mnemonic ~ /^vp/ && mnemonic !~ /^vperm(il|2f128)/ && insn ~ /%ymm/) ||
               mnemonic ~ /^(vpbroadcast|vperm(q|d|ps|pd)$|vpgather|vgather|vinserti128|vextracti128|vpmaskmov|vpsllv|vpsrlv|vpsrav)/ ||
               (mnemonic ~ /^vbroadcasts[sd]$/ && insn ~ /%xmm[0-9]+,/)
        scalar = mnemonic ~ /(s[sd]|^vmov[dq]|^vcvt(u)?si2s[sd][lq]?|^vcvt(t)?s[sd]2(u)?si|^vextractps|^vinsertps)$/
        # Length bits: 0 for 128, 1 for 256, 2 for 512. Scalar operations
        # ignore them, and with embedded rounding or suppressed exceptions
        # ({sae}) on registers they hold the rounding of a 512-bit operation.
        vl = evex && !scalar && bits != 2 && insn !~ /\{(r[nduz]-)?sae\}/
        bwdq = mnemonic ~ /^k/ && (mnemonic !~ /w$/ || mnemonic ~ /^k(add|test)w$/) && mnemonic ~ /^k(and|andn|or|xor|xnor|not|mov|shift|test|ortest|add|unpck)/
        if ((mode == "avx" && (fma || avx2)) || (mode == "avxfma" && avx2) || (mode == "avx512f" && (vl || bwdq))) {
            bad++
            if (bad <= 20) print member ": not for this set: " insn
        }
    }
    END {
        if (mode == "baseline") {
            if (found) { print found " VEX/EVEX instructions in baseline objects"; exit 1 }
            print "no VEX/EVEX instructions in baseline objects"
        } else {
            if (bad) { print bad " instructions beyond the set"; exit 1 }
            if (!found) { print "no VEX/EVEX instruction found in the wide-ISA probe"; exit 1 }
            print found " VEX/EVEX instructions found in the wide-ISA probe"
        }
    }'
