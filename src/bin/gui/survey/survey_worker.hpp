#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "survey/directory_survey.hpp"
#include "system/executor.hpp"
#include "text/glyph_advances.hpp"
#include "tree/file_node.hpp"

namespace tarvok::gui {

// Surveys of large directories (DirectorySurvey), made on a thread of their own so that no frame
// waits for a pass over a million names.
//
// - The frame's thread asks for them: ask() for a directory it is about to show, ahead of every
//   request before; ask_ahead() for one it may show next, behind them all. A request holds its
//   list (a shared copy, which keeps it alive) and advances that own their table.
// - The survey thread, started by the first request, takes requests from the front one at a
//   time and passes over any whose list already has a survey that its advances measure alike.
//   It lets go of each request's list once done with it, so a list the window dropped in the
//   meantime is freed there, not on the frame's thread. The destructor stops it, after the
//   survey under way.
// - After each survey made, the survey thread calls `made`, when given: the window waits for
//   that rather than drawing while a directory waits for its survey.
// - The frame's thread reads finished surveys with find(): shared, never changed once made. A
//   survey is kept until clear() or until its list is freed; clear() also drops the requests not
//   taken yet, their lists freed on a thread of their own.
// Where no thread can be started, a request is surveyed at once, on the thread asking.
class SurveyWorker {
public:
    // Surveys split their passes over `pool`'s threads.
    explicit SurveyWorker(std::shared_ptr<PartsPool> pool, std::function<void()> made = nullptr)
        : pool_(std::move(pool)), on_made_(std::move(made)) {}
    ~SurveyWorker();
    SurveyWorker(const SurveyWorker&) = delete;
    SurveyWorker& operator=(const SurveyWorker&) = delete;

    void ask(const ChildList& children, const GlyphAdvances& advances);
    void ask_ahead(const ChildList& children, const GlyphAdvances& advances);

    // Keeps a survey made elsewhere: a scan's worker surveys the root it found.
    void keep(const ChildList& children, std::shared_ptr<const DirectorySurvey> survey);

    // The survey of `children` that `advances` measure alike, once it is made; null before.
    [[nodiscard]] std::shared_ptr<const DirectorySurvey> find(const ChildList& children,
                                                              const GlyphAdvances& advances) const;

    void clear();

private:
    struct Request {
        ChildList children;
        GlyphAdvances advances;
    };
    struct Made {
        ChildList::Watch list;
        std::shared_ptr<const DirectorySurvey> survey;
    };

    void put(Request request, bool first);
    void serve();
    // With the lock held.
    [[nodiscard]] std::shared_ptr<const DirectorySurvey> made_for(
        const ChildList& children, const GlyphAdvances& advances) const;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> requests_;
    std::unordered_map<const void*, Made> made_;  // by the list's identity
    bool stopping_ = false;
    std::shared_ptr<PartsPool> pool_;
    std::function<void()> on_made_;
    std::optional<std::thread> thread_;
};

}  // namespace tarvok::gui
