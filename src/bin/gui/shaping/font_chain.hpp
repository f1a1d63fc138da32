#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// HarfBuzz's handles of a font at one size and of a language; only the shaping code looks
// inside.
struct hb_font_t;
struct hb_language_impl_t;

namespace tarvok::gui {

// One face of a font file in memory, at the size it is drawn at.
struct FaceSource {
    std::span<const unsigned char> bytes;
    // Keeps `bytes` alive for as long as a chain uses them; empty for bytes that live as long as
    // the program (the embedded fonts).
    std::shared_ptr<const void> keep;
    int face_index = 0;
    // Pixels per em in 1/64 pixel, as HarfBuzz scales: positions come out in the same unit.
    std::int32_t scale = 0;
};

// The fonts one text style draws with, in the order of preference: a code point is drawn with
// the first face that has a glyph for it, as the glyph atlas chooses. Made once, never changed:
// shared between threads, which may all read it and shape with it at once.
class FontChain {
public:
    explicit FontChain(std::vector<FaceSource> faces);
    ~FontChain();
    FontChain(const FontChain&) = delete;
    FontChain& operator=(const FontChain&) = delete;

    [[nodiscard]] std::size_t size() const { return faces_.size(); }
    [[nodiscard]] const FaceSource& source(std::size_t face) const { return faces_[face].source; }
    [[nodiscard]] hb_font_t* font(std::size_t face) const { return faces_[face].font; }
    // The language text is shaped for: the user's, as the system's locale names it. Found once,
    // on the thread that makes the chain, so that the threads shaping with it only read it.
    [[nodiscard]] const hb_language_impl_t* language() const { return language_; }

    // The glyph `face` draws `c` with, or 0 (the "missing" glyph) when it has none.
    [[nodiscard]] std::uint32_t glyph_of(std::size_t face, char32_t c) const;
    // The first face with a glyph for `c`.
    [[nodiscard]] std::optional<std::uint16_t> face_for(char32_t c) const;

    // Whether `other` holds the same faces of the same bytes at the same sizes: text laid out
    // with one lays out alike with the other.
    [[nodiscard]] bool same_faces(const FontChain& other) const;

private:
    struct Face {
        FaceSource source;
        hb_font_t* font = nullptr;
    };
    std::vector<Face> faces_;
    const hb_language_impl_t* language_ = nullptr;
};

}  // namespace tarvok::gui
