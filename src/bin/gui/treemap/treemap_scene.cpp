#include "treemap/treemap_scene.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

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

// A picture is painted through the window's renderer in lists of any length; with 16-bit
// indices that takes vertex offsets.
bool can_keep_picture(const PaintSetting& setting) {
    return sizeof(ImDrawIdx) > 2 || (setting.flags & ImDrawListFlags_AllowVtxOffset) != 0;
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
    const std::size_t done =
        target_ == Target::Recording ? recording_.recorded() : picture_.painted();
    return static_cast<float>(done) / static_cast<float>(geometry_.tiles.size());
}

void TreemapScene::adopt(TreemapGeometry geometry, const ChildList& children) {
    geometry_ = std::move(geometry);
    list_ = ListWatch(children);
    laid_out_ = true;
    target_ = Target::None;  // whatever was painted is of other tiles
}

// True once the geometry is that of `children` in `area`.
bool TreemapScene::lay_out(const ChildList& children, const ImRect& area) {
    if (laid_out_ && list_.watches(children) && same(geometry_.area, area)) return true;
    if (job_.made_for(children, area)) {
        if (auto geometry = job_.take()) {
            adopt(std::move(*geometry), children);
            return true;
        }
        if (job_.running()) return false;
    }
    if (children.size() > LAID_OUT_AT_ONCE) {
        // A layout of something no longer shown runs to its end first; one at a time.
        if (job_.running()) return false;
        if (job_.start(children, area)) {
            geometry_ = TreemapGeometry{};
            laid_out_ = false;
            return false;
        }
    }
    adopt(lay_out_treemap(as_span(children), area), children);
    return true;
}

void TreemapScene::follow_frame_time(float seconds) {
    if (seconds > SLOW_FRAME) {
        budget_.tiles = std::max(FEWEST_TILES, budget_.tiles / 2);
    } else if (seconds < FAST_FRAME) {
        budget_.tiles = std::min(MOST_TILES, budget_.tiles * 2);
    }
}

void TreemapScene::draw(ImDrawList& dl, const ChildList& children, const ImRect& area,
                        const PaintSetting& setting, std::size_t selected_child,
                        PanelImage* image) {
    shown_ = false;
    if (!lay_out(children, area)) return;
    const std::size_t count = geometry_.tiles.size();
    if (count == 0) {
        shown_ = true;
        return;
    }
    const bool picture = image != nullptr && image->available() && can_keep_picture(setting);
    const Target target = picture ? Target::Picture : Target::Recording;
    const TileBrush brush(geometry_, children, setting);
    if (target != target_ || !(setting == painted_with_)) {
        if (target == Target::Picture) {
            picture_.restart(*image, brush);
        } else {
            recording_.clear();
        }
        target_ = target;
        painted_with_ = setting;
    }
    // A directory small enough to be laid out within the frame is painted within it too, so that
    // it never gives way to the progress line, not even while the window is resized.
    const bool at_once = children.size() <= LAID_OUT_AT_ONCE;
    const PaintBudget budget =
        at_once ? PaintBudget{count, std::numeric_limits<double>::infinity()} : budget_;
    // Tile i is child i: the layout places children in order and only drops a tail.
    if (target == Target::Picture) {
        if (picture_.painted() < count) {
            if (!at_once) follow_frame_time(ImGui::GetIO().DeltaTime);
            spend(budget, picture_.painted(), count,
                  [&](std::size_t end) { picture_.paint(brush, end); });
        }
        if (picture_.painted() == count) picture_.select(brush, selected_child);
        picture_.hand_over(*image);
        if (picture_.painted() < count) return;
        picture_.draw(dl, *image, brush);
    } else {
        if (recording_.recorded() < count) {
            spend(budget, recording_.recorded(), count,
                  [&](std::size_t end) { recording_.record(brush, end); });
        }
        if (recording_.recorded() < count) return;
        recording_.draw(dl, brush, selected_child);
    }
    shown_ = true;
}

}  // namespace tarvok::gui
