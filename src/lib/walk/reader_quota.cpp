/*
 * Steps the thread allowance by at most one per reported run.
 */
#include "walk/reader_quota.hpp"

#include <algorithm>

namespace tarvok {

void ReaderQuota::report(bool waited, bool work_queued) {
    if (waited) {
        quick_runs_ = 0;
        if (work_queued && allowed_ < most_) ++allowed_;
        return;
    }
    if (allowed_ == base_) return;
    if (++quick_runs_ >= allowed_) {
        --allowed_;
        quick_runs_ = 0;
    }
}

void ReaderQuota::cap(unsigned most) {
    // A cap below base_ counts as base_, so allowed_ is not pushed under it.
    most_ = std::max(base_, most);
    allowed_ = std::min(allowed_, most_);
}

}  // namespace tarvok
