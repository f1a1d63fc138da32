#include "treemap/treemap_scene.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace tarvok::gui {
namespace {

// Directories up to this many children are laid out within the frame that needs them; larger
// ones on a thread of their own.
constexpr std::size_t LAID_OUT_AT_ONCE = 25000;

// Tiles painted between two looks at the clock.
constexpr std::size_t RUN = 512;
// Frames slower than this halve the tiles painted per frame, faster ones double them.
constexpr float SLOW_FRAME = 1.0f / 30.0f;
constexpr float FAST_FRAME = 1.0f / 50.0f;
constexpr std::size_t FEWEST_TILES = 1024;
constexpr std::size_t MOST_TILES = std::size_t{1} << 18;

bool same(const ImRect& a, const ImRect& b) {
    return a.Min.x == b.Min.x && a.Min.y == b.Min.y && a.Max.x == b.Max.x && a.Max.y == b.Max.y;
}

bool same(ImVec2 a, ImVec2 b) {
    return a.x == b.x && a.y == b.y;
}

// A picture is painted through the window's renderer in lists of any length, which 16-bit
// indices allow only with vertex offsets, and over what lies under the tiles, which must be
// opaque to be the same everywhere.
bool can_keep_picture(const PaintSetting& setting) {
    const bool opaque = (setting.background & IM_COL32_A_MASK) == IM_COL32_A_MASK;
    return opaque &&
           (sizeof(ImDrawIdx) > 2 || (setting.flags & ImDrawListFlags_AllowVtxOffset) != 0);
}

// Calls `paint_up_to(end)` with growing ends from `done` on, until the budget's tiles are
// painted, its time is up or `count` is reached.
template <class PaintUpTo>
void spend(const PaintBudget& budget, std::size_t done, std::size_t count,
           PaintUpTo&& paint_up_to) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const std::size_t limit = std::min(count, done + budget.tiles);
    while (done < limit) {
        done = std::min(limit, done + RUN);
        paint_up_to(done);
        const std::chrono::duration<double, std::milli> spent = Clock::now() - start;
        if (spent.count() >= budget.milliseconds) break;
    }
}

}  // namespace

float TreemapScene::progress() const {
    if (!laid_out_) return 0.0f;
    if (geometry_.tiles.empty()) return 1.0f;
    if (!in_picture_) return 1.0f;
    return static_cast<float>(picture_.painted()) / static_cast<float>(geometry_.tiles.size());
}

bool TreemapScene::unfinished() const {
    return drawn_in_frame_ == ImGui::GetFrameCount() && !shown_;
}

void TreemapScene::adopt(TreemapGeometry geometry, const ChildList& children) {
    geometry_ = std::move(geometry);
    list_ = children.watch();
    laid_out_ = true;
    in_picture_ = false;  // whatever was painted is of other tiles
}

// True once the geometry is that of `children` in `area`, its crowd painted for `scale`.
bool TreemapScene::lay_out(const ChildList& children, const ImRect& area, ImVec2 scale) {
    if (laid_out_ && list_.watches(children) && same(geometry_.area, area) &&
        same(geometry_.scale, scale)) {
        return true;
    }
    if (job_.made_for(children, area, scale)) {
        if (auto geometry = job_.take()) {
            adopt(std::move(*geometry), children);
            return true;
        }
    }
    // A large directory is laid out beside the frames, one layout at a time: one of something
    // no longer shown runs to its end first. Without a thread it is laid out here after all.
    const bool beside =
        children.size() > LAID_OUT_AT_ONCE && (job_.running() || job_.start(children, area, scale));
    if (!beside) {
        adopt(lay_out_treemap(as_span(children), area, scale), children);
        return true;
    }
    geometry_ = TreemapGeometry{};
    laid_out_ = false;
    return false;
}

void TreemapScene::follow_frame_time(float seconds) {
    if (seconds > SLOW_FRAME) {
        budget_.tiles = std::max(FEWEST_TILES, budget_.tiles / 2);
    } else if (seconds < FAST_FRAME) {
        budget_.tiles = std::min(MOST_TILES, budget_.tiles * 2);
    }
}

void TreemapScene::hold_click(const AreaClick& click) {
    held_click_ = click;
    held_for_ = asked_;
}

std::optional<AreaClick> TreemapScene::take_click() {
    if (!laid_out_) return std::nullopt;
    return std::exchange(held_click_, std::nullopt);
}

void TreemapScene::draw(ImDrawList& dl, const ChildList& children, const ImRect& area,
                        const PaintSetting& setting, std::size_t selected_child,
                        PanelImage* image) {
    shown_ = false;
    drawn_in_frame_ = ImGui::GetFrameCount();
    if (!asked_.watches(children)) asked_ = children.watch();
    if (held_click_ && !held_for_.watches(children)) held_click_.reset();
    if (!lay_out(children, area, setting.framebuffer_scale)) return;
    const std::size_t count = geometry_.tiles.size();
    if (count == 0) {
        shown_ = true;
        return;
    }
    if (image != nullptr && setting.crowd_texture != nullptr) {
        image->set_pixels(geometry_.crowd_pixels);
    }
    const TileBrush brush(geometry_, children, setting);
    if (image == nullptr || !image->available() || !can_keep_picture(setting)) {
        in_picture_ = false;
        brush.paint_all(dl, selected_child);
        shown_ = true;
        return;
    }
    // A directory small enough to be laid out within the frame is painted within it too, so that
    // it never gives way to the progress line, not even while the window is resized.
    const bool at_once = children.size() <= LAID_OUT_AT_ONCE;
    if (!at_once) follow_frame_time(ImGui::GetIO().DeltaTime);
    const PaintBudget budget =
        at_once ? PaintBudget{count, std::numeric_limits<double>::infinity()} : budget_;
    shown_ = paint_picture(dl, brush, budget, selected_child, *image);
}

// Tile i is child i: the layout places children in order and only drops a tail.
bool TreemapScene::paint_picture(ImDrawList& dl, const TileBrush& brush, const PaintBudget& budget,
                                 std::size_t selected_child, PanelImage& image) {
    // Painted afresh when the tiles, where they go or how they are painted have changed.
    if (!in_picture_ || !(brush.setting() == painted_with_)) {
        picture_.restart(image, brush);
        in_picture_ = true;
        painted_with_ = brush.setting();
    }
    const std::size_t count = brush.size();
    if (picture_.painted() < count) {
        spend(budget, picture_.painted(), count,
              [&](std::size_t end) { picture_.paint(brush, end); });
    }
    if (picture_.painted() == count) picture_.select(brush, selected_child);
    picture_.hand_over(image);
    if (picture_.painted() < count) return false;
    picture_.draw(dl, image, brush);
    return true;
}

}  // namespace tarvok::gui
