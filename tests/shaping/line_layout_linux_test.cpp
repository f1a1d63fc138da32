// Names in scripts that need shaping and ordering, laid out as the window draws them, against
// HarfBuzz's and FriBidi's own tools given the same font files, sizes and text.
#include <gtest/gtest.h>
#include <hb.h>
#include <imgui.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "platform/font_catalog.hpp"
#include "shaping/code_points.hpp"
#include "shaping/line_layout.hpp"
#include "text/fonts.hpp"
#include "text/glyph_atlas.hpp"
#include "tools.hpp"

namespace tarvok::gui {
// glyph/face=cluster@x,y, as hb-shape writes glyphs.
void PrintTo(const PlacedGlyph& g, std::ostream* out) {
    *out << g.glyph << "/" << g.face << "=" << g.cluster << "@" << g.x << "," << g.y << "+"
         << g.advance;
}
}  // namespace tarvok::gui

namespace {

using tarvok::gui::FaceSource;
using tarvok::gui::PlacedGlyph;

struct ShapingCase {
    const char* what;
    std::string text;
    char32_t needs;  // a character of the installed font that follows the text font, or 0
    bool plain;      // whether it draws as glyph by glyph drawing would
};

// A case with needs 0 has to be drawn by the text font alone; for the others that character finds
// the installed file to hand to hb-shape. All texts go into one atlas, so the chain may hold faces
// that a given case never uses.
const std::vector<ShapingCase> CASES = {
    {"Hebrew", "תיקייה חדשה", 0, false},
    {"Arabic, its letters joined", "مستندات المشروع", 0, false},
    {"Persian with a non-joiner", "می\u200Cخواهم", 0, false},
    {"Arabic with Latin and digits", "ملف report 2024.txt", 0, false},
    {"Devanagari conjunct and i-vowel", "क्षत्रिय", U'क', false},
    {"Thai with stacked marks", "ผู้ใหญ่น้ำ", U'ก', false},
    {"Latin with combining accents", "e\u0301te\u0301 cafe\u0300", 0, false},
    {"CJK", "中文文件夹", U'中', true},
};

// The file the program embeds as its text font.
const std::string TEXT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A face carries its bytes but no path, while hb-shape wants a path, so files are recognised by
// content. The sizes are compared first because std::equal would otherwise read past a shorter
// face. A file that cannot be opened reads as empty and matches no real font.
bool holds(const std::string& file, const FaceSource& face) {
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    return bytes.size() == face.bytes.size() &&
           std::equal(bytes.begin(), bytes.end(), face.bytes.begin());
}

// The glyph atlas of the program for every case's text, as the window builds it at scale 1, in
// a context of its own.
class ProgramFonts {
public:
    // The context has to exist before GetIO is called, and every text has to be noted before the
    // rebuild, which prepares the fonts for what was noted.
    ProgramFonts() {
        context_ = ImGui::CreateContext();
        for (const ShapingCase& c : CASES) glyphs_.note(c.text);
        glyphs_.rebuild(ImGui::GetIO(), 1.0f);
    }
    ~ProgramFonts() { ImGui::DestroyContext(context_); }
    // The destructor destroys the context, so a copy would destroy it a second time.
    ProgramFonts(const ProgramFonts&) = delete;
    ProgramFonts& operator=(const ProgramFonts&) = delete;

    // The fonts the table's Name cells shape with, sized as drawn.
    [[nodiscard]] const tarvok::gui::FontChain& names() const {
        // The chain belongs to glyphs_, so the reference is good only while this object lives. The
        // style is there to dereference because the constructor has already rebuilt the atlas.
        return *glyphs_.shaping().style(tarvok::gui::font(tarvok::gui::FontRole::Body))->chain;
    }

private:
    ImGuiContext* context_ = nullptr;
    tarvok::gui::GlyphAtlas glyphs_;
};

// The two lists are indexed differently: visual by place from left to right, giving the index in
// reading order; levels by index in reading order, where an odd level runs right to left.
struct Reference {
    std::vector<std::uint32_t> visual;
    std::vector<int> levels;
};

Reference fribidi(const tarvok::testing::TempDir& dir, const std::string& text) {
    const std::string file = tools::write_text(dir, "paragraph", text);
    // The answer is read by line: first the visual order, then the levels. The paragraph's own
    // text is kept out by --novisual, as it would come before them. If the tool prints nothing,
    // both lists stay empty and the caller's check of their length fails.
    std::istringstream answer(
        tools::output_of("fribidi --nopad --novisual --vtol --levels " + file));
    Reference out;
    std::string line;
    std::getline(answer, line);
    std::istringstream visual(line);
    for (std::uint32_t v = 0; visual >> v;) out.visual.push_back(v);
    std::getline(answer, line);
    std::istringstream levels(line);
    for (int l = 0; levels >> l;) out.levels.push_back(l);
    return out;
}

// Covers the code points from begin up to but not including end, in reading order.
struct LevelRun {
    std::size_t begin, end;
    std::uint16_t face;
    int level;
};

// Stretches of one level and one face: a code point takes the first face that draws it, one
// that none draws (a joiner) the face before it.
std::vector<LevelRun> runs_of(const std::vector<char32_t>& text, const std::vector<int>& levels,
                              const tarvok::gui::FontChain& chain) {
    std::vector<LevelRun> runs;
    // A text that opens with a code point no face draws falls to face 0, as there is no face
    // before it.
    std::uint16_t face = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        face = chain.face_for(text[i]).value_or(face);
        // Either change ends a run, since hb-shape is given one direction and one font file per
        // call. Reading levels[i] relies on one level per code point, which the test asserts
        // beforehand.
        if (runs.empty() || runs.back().level != levels[i] || runs.back().face != face) {
            runs.push_back({i, i + 1, face, levels[i]});
        } else {
            runs.back().end = i + 1;
        }
    }
    return runs;
}

// Runs are counted in code points but the tool takes UTF-8. For example U+4E2D becomes E4 B8 AD: 4
// from the top bits, then 38 and 2D, each with 80 added. An empty range gives an empty string, as
// for the context before the first run.
std::string utf8_of(const std::vector<char32_t>& text, std::size_t begin, std::size_t end) {
    std::string out;
    for (std::size_t i = begin; i < end; ++i) {
        const char32_t c = text[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// hb-shape's glyphs for one run, placed from `pen` on.
std::vector<PlacedGlyph> hb_shape(const std::vector<char32_t>& text, const LevelRun& run,
                                  const std::string& file, int face_index, std::int32_t scale,
                                  std::int32_t& pen) {
    // The text around the run goes along as context, so Arabic letters at its edges still take
    // their joined forms; --bot and --eot mark the real ends of the paragraph. The font size is
    // the face's scale, which puts the answer in the units of the program's own layout. Glyph
    // names are turned off because the pattern below reads numbers.
    std::ostringstream command;
    command << "hb-shape --font-file=" << tools::quoted(file) << " --face-index=" << face_index
            << " --font-size=" << scale << " --font-funcs=ot --no-glyph-names"
            << " --direction=" << ((run.level & 1) != 0 ? "rtl" : "ltr")
            << " --language=" << hb_language_to_string(hb_language_get_default())
            << " --text-before=" << tools::quoted(utf8_of(text, 0, run.begin))
            << " --text-after=" << tools::quoted(utf8_of(text, run.end, text.size()))
            << (run.begin == 0 ? " --bot" : "") << (run.end == text.size() ? " --eot" : "")
            << " --text=" << tools::quoted(utf8_of(text, run.begin, run.end))
            << " 2>/dev/null";  // it echoes the context there
    const std::string answer = tools::output_of(command.str());
    // Reads glyph=cluster@x,y+advance, where the offset may be left out and then counts as 0.
    static const std::regex GLYPH(R"((\d+)=(\d+)(?:@(-?\d+),(-?\d+))?\+(-?\d+))");
    std::vector<PlacedGlyph> glyphs;
    for (auto it = std::sregex_iterator(answer.begin(), answer.end(), GLYPH);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        const auto number = [&](int k) { return m[k].matched ? std::stoi(m[k].str()) : 0; };
        // The tool counts clusters from the start of the run, so run.begin is added. With the pen
        // at 1000 and a run beginning at 4, "36=2@10,-5+700" becomes glyph 36 at x 1010, y -5,
        // cluster 6, and the pen moves on to 1700.
        glyphs.push_back(
            {static_cast<std::uint32_t>(number(1)), run.face, pen + number(3), number(4), number(5),
             static_cast<std::uint32_t>(run.begin) + static_cast<std::uint32_t>(number(2))});
        // Only the advance moves the pen; an offset shifts its own glyph and no other. Glyphs come
        // from left to right in both directions, so this holds for right-to-left runs too.
        pen += number(5);
    }
    return glyphs;
}

TEST(LineLayoutAgainstTheTools, GlyphsPositionsAndOrderAreTheReferenceOnes) {
    if (!tools::installed("hb-shape") || !tools::installed("fribidi")) {
        GTEST_SKIP() << "no hb-shape or fribidi tool (libharfbuzz-bin, libfribidi-bin)";
    }
    tarvok::testing::TempDir dir;
    tarvok::gui::FontCatalog catalog;
    tarvok::gui::LineShaper shaper;
    const ProgramFonts program;
    const tarvok::gui::FontChain& chain = program.names();
    for (const ShapingCase& c : CASES) {
        // Each face of the chain by its file: the text font, or the one installed for the case.
        std::vector<std::string> files(chain.size());
        // A face that matches neither file keeps an empty name. That matters only if a run of this
        // case uses it, and is then caught below.
        for (std::size_t f = 0; f < chain.size(); ++f) {
            const auto installed = c.needs != 0 ? catalog.find(c.needs) : std::nullopt;
            if (holds(TEXT_FONT, chain.source(f))) {
                files[f] = TEXT_FONT;
            } else if (installed && holds(installed->file, chain.source(f))) {
                files[f] = installed->file;
            }
        }
        const auto text = tarvok::gui::decode_utf8(c.text).text;
        const Reference reference = fribidi(dir, c.text);
        // Everything after this indexes levels and positions by code point, so the tool and
        // decode_utf8 have to agree on the count.
        ASSERT_EQ(reference.levels.size(), text.size()) << c.what;
        std::vector<LevelRun> runs = runs_of(text, reference.levels, chain);
        // The inverse of the visual order: where each code point stands from the left.
        std::vector<std::uint32_t> position(text.size());
        for (std::size_t v = 0; v < reference.visual.size(); ++v) {
            position[reference.visual[v]] = static_cast<std::uint32_t>(v);
        }
        // A run fills one unbroken stretch of the line, so its first code point is enough to
        // compare by. In "ملف report 2024.txt" code point 4 stands at place 0 and code point 0 at
        // place 18, so the Latin run goes before the Arabic one.
        std::sort(runs.begin(), runs.end(), [&](const LevelRun& a, const LevelRun& b) {
            return position[a.begin] < position[b.begin];
        });
        std::vector<PlacedGlyph> expected;
        // Carried through all runs by hb_shape, so it ends as the advance of the whole line.
        std::int32_t pen = 0;
        for (const LevelRun& run : runs) {
            const FaceSource& face = chain.source(run.face);
            ASSERT_FALSE(files[run.face].empty()) << c.what << ": face " << run.face;
            const auto glyphs =
                hb_shape(text, run, files[run.face], face.face_index, face.scale, pen);
            expected.insert(expected.end(), glyphs.begin(), glyphs.end());
        }
        const auto line = shaper.lay_out(text, chain);
        // The lists are compared in order, so a run in the wrong place fails even when each of its
        // glyphs is right.
        EXPECT_EQ(line.glyphs, expected) << c.what;
        EXPECT_EQ(line.advance, pen) << c.what;
        EXPECT_EQ(line.plain, c.plain) << c.what;
    }
}

}  // namespace
