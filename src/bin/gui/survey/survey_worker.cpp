/*
 * Queues directories for one survey thread and keeps the finished surveys under their list's
 * identity. put() hands a request to serve(), which surveys it and stores the result through
 * keep(), where find() picks it up. One mutex covers the queue, the stop flag and the map, while
 * surveys and the callback run outside it, so find() need not wait for a survey under way.
 */
#include "survey/survey_worker.hpp"

#include <optional>
#include <utility>

namespace tarvok::gui {

SurveyWorker::~SurveyWorker() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, or serve() could test the flag just before it changes, then sleep
        // through the notify and leave join() waiting for ever.
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_) thread_->join();
}

void SurveyWorker::ask(const ChildList& children, const GlyphAdvances& advances) {
    put({children, advances}, true);
}

void SurveyWorker::ask_ahead(const ChildList& children, const GlyphAdvances& advances) {
    put({children, advances}, false);
}

void SurveyWorker::put(Request request, bool first) {
    {
        std::lock_guard lock(mutex_);
        // Refused a thread, the request is surveyed below, outside the lock.
        if (!thread_) thread_ = start_joinable([this] { serve(); });
        if (thread_) {
            if (first) {
                requests_.push_front(std::move(request));
            } else {
                requests_.push_back(std::move(request));
            }
            wake_.notify_one();
            return;
        }
    }
    keep(request.children, std::make_shared<const DirectorySurvey>(
                               survey_directory(request.children, request.advances, *pool_)));
    if (on_made_) on_made_();
}

std::shared_ptr<const DirectorySurvey> SurveyWorker::find(const ChildList& children,
                                                          const GlyphAdvances& advances) const {
    std::lock_guard lock(mutex_);
    return made_for(children, advances);
}

std::shared_ptr<const DirectorySurvey> SurveyWorker::made_for(const ChildList& children,
                                                              const GlyphAdvances& advances) const {
    // The identity only finds the entry. The watch must confirm that it was made for this very
    // list, and the advances that its widths still hold.
    const auto found = made_.find(children.identity());
    if (found == made_.end() || !found->second.list.watches(children)) return nullptr;
    if (!found->second.survey->measured_alike(advances)) return nullptr;
    return found->second.survey;
}

void SurveyWorker::keep(const ChildList& children, std::shared_ptr<const DirectorySurvey> made) {
    std::lock_guard lock(mutex_);
    // Entries of freed lists stay in the map until the next survey is kept.
    std::erase_if(made_, [](const auto& entry) { return entry.second.list.expired(); });
    made_[children.identity()] = Made{children.watch(), std::move(made)};
}

void SurveyWorker::clear() {
    std::deque<Request> dropped;
    {
        std::lock_guard lock(mutex_);
        // Leaves out a request serve() has already taken, whose survey still enters made_ after
        // the clear.
        dropped.swap(requests_);
        made_.clear();
    }
    if (!dropped.empty()) drop_apart(std::move(dropped));
}

void SurveyWorker::serve() {
    for (;;) {
        std::optional<Request> request;
        bool surveyed = false;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !requests_.empty(); });
            if (stopping_) return;
            request.emplace(std::move(requests_.front()));
            requests_.pop_front();
            // Tested on taking, not on asking: of two queued requests for one list, the second
            // finds the first's survey.
            surveyed = made_for(request->children, request->advances) != nullptr;
        }
        if (!surveyed) {
            keep(request->children, std::make_shared<const DirectorySurvey>(survey_beside_frames(
                                        request->children, request->advances, *pool_)));
            if (on_made_) on_made_();
        }
        // The request, and with it perhaps the last hold on its list, goes here, off the lock.
    }
}

}  // namespace tarvok::gui
