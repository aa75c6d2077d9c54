/*
 * Copies the start of a 32-bit function elsewhere so that a jump can overwrite it, and keeps the
 * copy equivalent to the original. BuildTrampoline works in passes over one list of decoded
 * instructions: decode and classify, refuse what cannot move, lay out, emit. The list carries
 * absolute destinations from the first pass and trampoline offsets from the layout, which emission
 * needs for forward branches. Its result also holds a table of boundary pairs, which the two
 * offset lookups search in either direction. There is no shared state; memory is neither allocated
 * for execution nor patched here.
 */
#include "kit/hooks/TrampolineBuilder.h"

#include <Zydis/Zydis.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace kit {
namespace {

// Chosen while decoding; the layout switch and the emission switch both depend on it, and the size
// given by the first must equal the bytes written by the second.
enum class MoveKind {
    Copy,        // position-independent: copied byte for byte
    Call,        // E8 rel32, re-aimed
    Jump,        // EB rel8 or E9 rel32, written as E9 rel32
    Jcc,         // 7x rel8 or 0F 8x rel32, written as 0F 8x rel32
    LoopFamily,  // LOOP, LOOPE, LOOPNE, JECXZ, JCXZ: rel8 only, so they may only stay inside the window
};

// Decoding fills everything but the last two fields, which the layout pass sets once the whole
// window is known.
struct MovedInstruction {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    MoveKind kind = MoveKind::Copy;
    // Low four opcode bits of a Jcc, the same in both forms: 74 (JZ rel8) gives 4 and is written
    // as 0F 84.
    std::uint8_t condition = 0;
    // Position of the displacement inside the instruction, counted from its first byte, prefixes
    // included; emission uses it to patch the rel8 of the loop family.
    std::uint8_t immediateOffset = 0;
    // Absolute address, so it stays valid wherever the copy lies. It has no meaning for
    // MoveKind::Copy.
    std::uint32_t destination = 0;
    bool endsFlow = false;
    ZydisMnemonic mnemonic = ZYDIS_MNEMONIC_INVALID;
    std::uint32_t emittedSize = 0;
    std::uint32_t trampolineOffset = 0;
};

// Zydis gives no string for a mnemonic it does not know, hence the fallback word. The cast to
// unsigned char is needed because toupper is undefined for negative values.
std::string MnemonicName(ZydisMnemonic mnemonic) {
    const char* text = ZydisMnemonicGetString(mnemonic);
    std::string name = text != nullptr ? text : "instruction";
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string Where(std::uint32_t target, std::uint32_t offset) {
    char text[48];
    std::snprintf(text, sizeof text, "0x%08X (target+%u)", static_cast<unsigned>(target + offset),
                  static_cast<unsigned>(offset));
    return text;
}

// Returns false so that a caller can store the reason and leave in one statement; a null error
// just drops the text.
bool Fail(std::string* error, const std::string& reason) {
    if (error != nullptr) *error = reason;
    return false;
}

// True when execution cannot simply run on into the next instruction. Calls and conditional
// branches do not count, since both can continue there. The traps and halts are listed by mnemonic
// because the category test covers only returns and unconditional branches.
bool EndsFlow(const ZydisDecodedInstruction& instruction) {
    switch (instruction.meta.category) {
        case ZYDIS_CATEGORY_RET:
        case ZYDIS_CATEGORY_UNCOND_BR:
            return true;
        default:
            break;
    }
    switch (instruction.mnemonic) {
        case ZYDIS_MNEMONIC_INT3:
        case ZYDIS_MNEMONIC_HLT:
        case ZYDIS_MNEMONIC_UD0:
        case ZYDIS_MNEMONIC_UD1:
        case ZYDIS_MNEMONIC_UD2:
        case ZYDIS_MNEMONIC_IRET:
        case ZYDIS_MNEMONIC_IRETD:
            return true;
        default:
            return false;
    }
}

// Appends in little-endian order whatever the host's order: 0x12345678 becomes 78 56 34 12.
void PutU32(std::vector<std::uint8_t>& code, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) code.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

// The displacement counts from the end of the five-byte instruction. From 0x1000 to 0x2000 it is
// 0x2000 - 0x1005 = 0xFFB, written E9 FB 0F 00 00; from 0x2000 back to 0x1000 it is 0xFFFFF005.
void EncodeRel32(std::uint8_t opcode, std::uint32_t from, std::uint32_t to, std::uint8_t* out5) {
    // 32-bit code: the instruction pointer wraps at 4 GiB, so the difference modulo 2^32 always
    // reaches the destination.
    const std::uint32_t displacement = to - (from + 5);
    out5[0] = opcode;
    for (int i = 0; i < 4; ++i) out5[1 + i] = static_cast<std::uint8_t>(displacement >> (8 * i));
}

std::vector<std::uint8_t> BuildHookPatch(std::uint32_t target, std::uint32_t detour, std::uint32_t windowLength) {
    // Never shorter than the jump, so EncodeRel32 has room for its five bytes even if windowLength
    // is smaller. A window of 7 gives the jump and two NOPs, which leaves no torn instruction
    // before the window's end.
    std::vector<std::uint8_t> patch(std::max(windowLength, kHookJumpSize), 0x90);
    EncodeRel32(0xE9, target, detour, patch.data());
    return patch;
}

bool BuildTrampoline(const std::uint8_t* bytes, std::size_t count, std::uint32_t target,
                     std::uint32_t trampolineAddress, TrampolineCode* out, std::string* error) {
    if (bytes == nullptr || out == nullptr) return Fail(error, "no bytes were given for the target");

    ZydisDecoder decoder;
    if (!ZYAN_SUCCESS(ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32))) {
        return Fail(error, "the instruction decoder could not be initialised");
    }

    // Whole instructions until the hook's jump fits.
    std::vector<MovedInstruction> moved;
    std::uint32_t offset = 0;
    // An instruction that starts below offset 5 is taken whole, so lengths 1, 2 and 6 give a
    // window of 9. The last one starts at offset 4 at most, which bounds the window at 4 + 15 =
    // 19.
    while (offset < kHookJumpSize) {
        if (offset >= count) {
            return Fail(error, "only " + std::to_string(count) + " readable bytes at the target; the instruction at " +
                                   Where(target, offset) + " is not readable");
        }
        ZydisDecodedInstruction instruction;
        const ZyanStatus status =
            ZydisDecoderDecodeInstruction(&decoder, nullptr, bytes + offset, count - offset, &instruction);
        // Kept apart from undecodable bytes: here the instruction may be valid, but count ends
        // before it does.
        if (status == ZYDIS_STATUS_NO_MORE_DATA) {
            return Fail(error, "the readable bytes end inside the instruction at " + Where(target, offset));
        }
        if (!ZYAN_SUCCESS(status)) return Fail(error, "undecodable bytes at " + Where(target, offset));

        MovedInstruction m;
        m.offset = offset;
        m.length = instruction.length;
        m.mnemonic = instruction.mnemonic;
        m.endsFlow = EndsFlow(instruction);
        // Everything without this attribute stays MoveKind::Copy. Data operands in 32-bit mode are
        // absolute or register-based, so only relative branches depend on where the instruction
        // lies.
        if ((instruction.attributes & ZYDIS_ATTRIB_IS_RELATIVE) != 0) {
            const std::string name = MnemonicName(instruction.mnemonic);
            // With a 16-bit operand size the processor cuts the new instruction pointer to 16
            // bits, so no displacement could reach an ordinary 32-bit address from the trampoline.
            if (instruction.operand_width != 32) {
                return Fail(error, "16-bit relative " + name + " at " + Where(target, offset) +
                                       " would truncate its destination when moved");
            }
            const std::uint8_t opcode = instruction.opcode;
            if (instruction.opcode_map == ZYDIS_OPCODE_MAP_DEFAULT && opcode == 0xE8) {
                m.kind = MoveKind::Call;
            } else if (instruction.opcode_map == ZYDIS_OPCODE_MAP_DEFAULT && (opcode == 0xE9 || opcode == 0xEB)) {
                m.kind = MoveKind::Jump;
            } else if (instruction.opcode_map == ZYDIS_OPCODE_MAP_DEFAULT && opcode >= 0x70 && opcode <= 0x7F) {
                m.kind = MoveKind::Jcc;
                m.condition = static_cast<std::uint8_t>(opcode & 0x0F);
            } else if (instruction.opcode_map == ZYDIS_OPCODE_MAP_0F && opcode >= 0x80 && opcode <= 0x8F) {
                m.kind = MoveKind::Jcc;
                m.condition = static_cast<std::uint8_t>(opcode & 0x0F);
            } else if (instruction.opcode_map == ZYDIS_OPCODE_MAP_DEFAULT && opcode >= 0xE0 && opcode <= 0xE3) {
                m.kind = MoveKind::LoopFamily;
            } else {
                return Fail(error, "relative " + name + " at " + Where(target, offset) + " cannot be moved");
            }
            m.immediateOffset = instruction.raw.imm[0].offset;
            // The displacement is sign-extended before it is cut to 32 bits, so the sum works for
            // backward branches too: EB FE at offset 0 gives 0xFFFFFFFE, and target + 0 + 2 +
            // 0xFFFFFFFE is target itself.
            const auto relative = static_cast<std::uint32_t>(static_cast<std::int64_t>(instruction.raw.imm[0].value.s));
            m.destination = target + offset + m.length + relative;
        }
        moved.push_back(m);
        offset += instruction.length;
    }
    const std::uint32_t window = offset;

    // Offset of a destination inside the window, its end included; -1 outside.
    const auto inWindow = [&](std::uint32_t destination) -> std::int64_t {
        // One unsigned comparison covers both sides: a destination below target wraps to a huge
        // value, as 0x400FFE - 0x401000 = 0xFFFFFFFE. The window's end counts as inside because
        // the jump back stands for it.
        const std::uint32_t d = destination - target;
        return d <= window ? static_cast<std::int64_t>(d) : -1;
    };
    // A branch may only land where a moved instruction starts or at the window's end; other
    // offsets have no counterpart in the trampoline.
    const auto isBoundary = [&](std::uint32_t d) {
        if (d == window) return true;
        return std::any_of(moved.begin(), moved.end(), [d](const MovedInstruction& m) { return m.offset == d; });
    };

    // These checks need the complete window, since a forward branch can point at an instruction
    // decoded after it.
    for (const MovedInstruction& m : moved) {
        if (m.kind == MoveKind::Copy) continue;
        const std::string name = MnemonicName(m.mnemonic);
        const std::int64_t d = inWindow(m.destination);
        // A call to the window's end is refused as well. CALL $+5 is the usual case: the code
        // there pops the return address to learn its own position and would get the trampoline's
        // address instead.
        if (m.kind == MoveKind::Call && d >= 0) {
            return Fail(error, name + " at " + Where(target, m.offset) +
                                   " calls into the moved bytes; its return address would change meaning");
        }
        if (m.kind == MoveKind::LoopFamily && d < 0) {
            return Fail(error, name + " at " + Where(target, m.offset) +
                                   " leaves the moved bytes and has no long form");
        }
        if (d >= 0 && !isBoundary(static_cast<std::uint32_t>(d))) {
            return Fail(error, name + " at " + Where(target, m.offset) + " lands inside a moved instruction");
        }
    }

    // Code that stops (a return, an unconditional jump, a trap) before the jump fits is only
    // followed by more of the same function when a branch of the window leads past it; otherwise
    // the bytes after it may belong to something else and must not be overwritten.
    for (std::size_t i = 0; i + 1 < moved.size(); ++i) {
        if (!moved[i].endsFlow) continue;
        const std::uint32_t after = moved[i].offset + moved[i].length;
        const bool continued = std::any_of(moved.begin(), moved.end(), [&](const MovedInstruction& m) {
            if (m.kind == MoveKind::Copy || m.kind == MoveKind::Call) return false;
            const std::int64_t d = inWindow(m.destination);
            // For 74 01 C3 followed by a two-byte instruction, RET ends at offset 3 and JZ leads
            // to offset 3, so the function goes on and the window is accepted. Without the JZ it
            // would be refused.
            return d >= static_cast<std::int64_t>(after);
        });
        if (!continued) {
            return Fail(error, "the code at the target ends with " + MnemonicName(moved[i].mnemonic) + " at " +
                                   Where(target, moved[i].offset) + ", before a " + std::to_string(kHookJumpSize) +
                                   "-byte jump fits");
        }
    }

    // Layout first (sizes do not depend on where the trampoline lies), then the code.
    std::uint32_t size = 0;
    // Widening shifts whatever follows. For JZ rel8, RET and a two-byte instruction the sizes 6, 1
    // and 2 give trampoline offsets 0, 6 and 7, with the jump back at 9 and a total of 14.
    for (MovedInstruction& m : moved) {
        switch (m.kind) {
            case MoveKind::Copy:
            case MoveKind::LoopFamily: m.emittedSize = m.length; break;
            case MoveKind::Call:
            case MoveKind::Jump: m.emittedSize = 5; break;
            case MoveKind::Jcc: m.emittedSize = 6; break;
        }
        m.trampolineOffset = size;
        size += m.emittedSize;
    }
    const std::uint32_t backJumpOffset = size;
    size += 5;
    if (size > kMaxTrampolineSize) return Fail(error, "the trampoline would exceed its slot");

    // Takes a window offset that passed the boundary check. The window's end has no moved
    // instruction, so it maps to the jump back.
    const auto trampolineOffsetOf = [&](std::uint32_t d) {
        if (d == window) return backJumpOffset;
        for (const MovedInstruction& m : moved) {
            if (m.offset == d) return m.trampolineOffset;
        }
        return backJumpOffset;  // not reached: destinations were checked to be boundaries
    };
    // A branch into the window goes to the moved copy; any other keeps its absolute destination.
    const auto resolve = [&](std::uint32_t destination) {
        const std::int64_t d = inWindow(destination);
        return d >= 0 ? trampolineAddress + trampolineOffsetOf(static_cast<std::uint32_t>(d)) : destination;
    };

    // Built locally and moved into out at the very end, because the loop-family case below can
    // still fail and out must then stay untouched.
    TrampolineCode result;
    result.code.reserve(size);
    for (const MovedInstruction& m : moved) {
        const std::uint32_t here = trampolineAddress + m.trampolineOffset;
        std::uint8_t rel32[5];
        switch (m.kind) {
            case MoveKind::Copy:
                result.code.insert(result.code.end(), bytes + m.offset, bytes + m.offset + m.length);
                break;
            case MoveKind::Call:
            case MoveKind::Jump:
                // A moved call pushes an address inside the trampoline, so the callee returns to
                // the next moved instruction or to the jump back.
                EncodeRel32(m.kind == MoveKind::Call ? 0xE8 : 0xE9, here, resolve(m.destination), rel32);
                result.code.insert(result.code.end(), rel32, rel32 + 5);
                break;
            case MoveKind::Jcc:
                result.code.push_back(0x0F);
                result.code.push_back(static_cast<std::uint8_t>(0x80 | m.condition));
                // The processor adds the displacement to the address after the instruction, hence
                // the six bytes of the long form.
                PutU32(result.code, resolve(m.destination) - (here + 6));
                break;
            case MoveKind::LoopFamily: {
                // Both ends lie in the trampoline, so its address cancels out. A LOOP at offset 3
                // back to offset 0, after a widened JZ and a one-byte instruction, now sits at 7:
                // the distance is 0 - (7 + 2) = -9, where it was -5.
                const std::int64_t distance = static_cast<std::int64_t>(trampolineOffsetOf(m.destination - target)) -
                                              static_cast<std::int64_t>(m.trampolineOffset + m.length);
                if (distance < -128 || distance > 127) {
                    return Fail(error, MnemonicName(m.mnemonic) + " at " + Where(target, m.offset) +
                                           " cannot reach its moved destination");
                }
                result.code.insert(result.code.end(), bytes + m.offset, bytes + m.offset + m.length);
                // The index is valid because the code emitted so far is exactly trampolineOffset
                // bytes long before this copy is appended.
                result.code[m.trampolineOffset + m.immediateOffset] = static_cast<std::uint8_t>(distance);
                break;
            }
        }
        // Pushed in window order, which keeps both columns ascending.
        result.offsets.push_back({m.offset, m.trampolineOffset});
    }
    std::uint8_t back[5];
    EncodeRel32(0xE9, trampolineAddress + backJumpOffset, target + window, back);
    result.code.insert(result.code.end(), back, back + 5);
    result.offsets.push_back({window, backJumpOffset});
    result.windowLength = window;
    *out = std::move(result);
    return true;
}

// Only exact boundaries match; an offset in the middle of an instruction gives false and leaves
// the output unwritten. A null output pointer makes this a plain test.
bool WindowToTrampolineOffset(const TrampolineCode& trampoline, std::uint32_t windowOffset,
                              std::uint32_t* trampolineOffset) {
    for (const TrampolineOffset& o : trampoline.offsets) {
        if (o.window == windowOffset) {
            if (trampolineOffset != nullptr) *trampolineOffset = o.trampoline;
            return true;
        }
    }
    return false;
}

// The inverse search over the same table. The offset of the jump back yields the window's end, so
// a thread about to take that jump can go straight to the rest of the function.
bool TrampolineToWindowOffset(const TrampolineCode& trampoline, std::uint32_t trampolineOffset,
                              std::uint32_t* windowOffset) {
    for (const TrampolineOffset& o : trampoline.offsets) {
        if (o.trampoline == trampolineOffset) {
            if (windowOffset != nullptr) *windowOffset = o.window;
            return true;
        }
    }
    return false;
}

}  // namespace kit
