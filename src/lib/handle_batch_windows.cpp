#include "handle_batch.hpp"

namespace tarvok {

// A directory is known here by its path, not by an open handle (see DirHandle): there is
// nothing to open ahead of its listing, and closing it costs no system call.
struct HandleBatch::State {};

HandleBatch::HandleBatch(std::atomic<std::ptrdiff_t>& /*early_budget*/, bool /*batching*/)
    : state_(std::make_unique<State>()) {}

HandleBatch::~HandleBatch() = default;

bool HandleBatch::batching() const {
    return false;
}

void HandleBatch::open_children(const DirJob& /*parent*/,
                                std::span<const std::shared_ptr<DirJob>> /*children*/) {}

void HandleBatch::listed_early() {}

void HandleBatch::close_later(DirHandle& handle) {
    handle.close();
}

void HandleBatch::flush() {}

}  // namespace tarvok
