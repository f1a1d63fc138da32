#include "walk/scan.hpp"

#include "system/usable_processors.hpp"
#include "walk/dir_walker.hpp"
#include "walk/tree_build.hpp"

namespace tarvok {
namespace {

// The thread that builds the tree also walks whenever it would otherwise wait, so the pool is
// one thread short of the walkers asked for. One per processor the scan may run on grows while
// the storage keeps calls waiting; a number asked for is kept to.
PoolSize pool_size(const ScanOptions& options) {
    if (options.threads != 0) return {options.threads - 1, false};
    return {usable_processors() - 1, true};
}

}  // namespace

Expected<ScanResult, ScanError> scan_directory(std::string_view root_path, ScanProgress& progress,
                                               const ScanOptions& options) {
    ScanResult result{make_root(root_path), {}};
    bool settled = false;
    {
        DirWalker walker(root_path, pool_size(options), progress);
        TreeBuild build(walker, progress, result, root_path);
        build.run();
        settled = build.all_settled();
    }
    if (!settled) {
        compute_sizes(result.root);
        sort_by_size(result.root);
    }
    return result;
}

}  // namespace tarvok
