/*
 * Folds an ImGui frame's draw data into one 64-bit value, so frames can be compared without
 * keeping their buffers. draw_fingerprint feeds display geometry, commands, vertices and indices
 * through one Hash in drawing order, and that order affects the result.
 */
#include "shell/draw_fingerprint.hpp"

#include <cstddef>
#include <cstring>

namespace tarvok::gui {
namespace {

// Eight bytes at a time, each word stirred in with a multiply: the frame's buffers hold a few
// hundred kilobytes at most, hashed in a fraction of a millisecond.
class Hash {
public:
    void add(const void* data, std::size_t size) {
        // An empty buffer may have a null pointer, which memcpy must not be given; mixing a zero
        // still leaves a trace of it.
        if (size == 0) {
            mix(0);
            return;
        }
        const auto* bytes = static_cast<const unsigned char*>(data);
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + i, 8);
            mix(word);
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, bytes + i, size - i);
        // The number of leftover bytes, 0 to 7, goes into the top byte. Twelve bytes make one full
        // word and a tail marked 4; without the mark, one zero byte and two would hash alike.
        mix(tail ^ (static_cast<std::uint64_t>(size - i) << 56));
    }
    template <class T>
    void add_value(const T& value) {
        // Hashes raw bytes, so T should have no padding, whose contents could differ between equal
        // values.
        add(&value, sizeof value);
    }
    [[nodiscard]] std::uint64_t value() const { return state_; }

private:
    void mix(std::uint64_t word) {
        state_ ^= word;
        state_ *= 0x9E3779B97F4A7C15ull;
        // Multiplying carries changes only upwards; the shift brings them back to the low bits.
        state_ ^= state_ >> 29;
    }
    std::uint64_t state_ = 0xCBF29CE484222325ull;
};

}  // namespace

std::uint64_t draw_fingerprint(const ImDrawData& data) {
    Hash hash;
    hash.add_value(data.DisplayPos);
    hash.add_value(data.DisplaySize);
    hash.add_value(data.FramebufferScale);
    hash.add_value(data.CmdListsCount);
    for (int i = 0; i < data.CmdListsCount; ++i) {
        const ImDrawList& list = *data.CmdLists[i];
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            hash.add_value(cmd.ClipRect);
            hash.add_value(cmd.TextureId);
            hash.add_value(cmd.VtxOffset);
            hash.add_value(cmd.IdxOffset);
            hash.add_value(cmd.ElemCount);
            hash.add_value(cmd.UserCallback != nullptr);
        }
        hash.add(list.VtxBuffer.Data,
                 static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
        hash.add(list.IdxBuffer.Data,
                 static_cast<std::size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
    }
    return hash.value();
}

}  // namespace tarvok::gui
