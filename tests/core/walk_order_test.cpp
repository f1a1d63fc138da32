#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "walk/dir_job.hpp"

namespace {

using tarvok::WalkOrder;

// Places found in the order the tree's builder takes them (pre-order), then shuffled, as the
// pool finds them: sorted by before(), they come back in the builder's order.
TEST(WalkOrder, PutsPlacesInTheOrderTheBuilderTakesThem) {
    std::vector<WalkOrder> preorder;
    std::mt19937 random(7);
    // Fan-outs from 1 to 4, twelve levels below the root, which has 100,000 subdirectories, of
    // which three are walked.
    const auto visit = [&](const auto& self, const WalkOrder& place, int levels) -> void {
        preorder.push_back(place);
        if (levels == 0) return;
        const std::uint64_t slots = levels == 12 ? 100'000 : 1 + random() % 4;
        const std::uint64_t walked = levels == 12 ? 3 : slots;
        for (std::uint64_t slot = 0; slot < walked; ++slot) {
            const std::uint64_t taken = levels == 12 ? slot * 49'999 : slot;
            self(self, place.child(taken, slots), levels - 1);
        }
    };
    visit(visit, WalkOrder{}, 12);
    ASSERT_GT(preorder.size(), 1000u);

    std::vector<std::size_t> found(preorder.size());
    for (std::size_t i = 0; i < found.size(); ++i) found[i] = i;
    std::shuffle(found.begin(), found.end(), random);
    std::sort(found.begin(), found.end(),
              [&](std::size_t a, std::size_t b) { return preorder[a].before(preorder[b]); });
    for (std::size_t i = 0; i < found.size(); ++i) ASSERT_EQ(found[i], i);
}

}  // namespace
