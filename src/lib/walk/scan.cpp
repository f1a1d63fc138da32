#include "walk/scan.hpp"

#include "walk/dir_walker.hpp"
#include "walk/tree_build.hpp"

namespace tarvok {

Expected<ScanResult, ScanError> scan_directory(std::string_view root_path, ScanProgress& progress,
                                               const ScanOptions& options) {
    ScanResult result{make_root(root_path), {}};
    bool settled = false;
    {
        DirWalker walker(root_path, pool_size(root_path, options.threads), progress);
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
