#include "walk/scan.hpp"

#include <new>
#include <string>

#include "walk/dir_walker.hpp"
#include "walk/tree_build.hpp"

namespace tarvok {

// Memory that runs out anywhere in the scan ends it here: a pool thread's failure reaches the
// builder as std::bad_alloc too, and unwinding frees what was built.
Expected<ScanResult, ScanError> scan_directory(std::string_view root_path, ScanProgress& progress,
                                               const ScanOptions& options) {
    try {
        ScanResult result{make_root(root_path), {}};
        bool settled = false;
        {
            DirWalker walker(root_path, walk_settings(root_path, options), progress);
            TreeBuild build(walker, progress, result, root_path);
            build.run();
            settled = build.all_settled();
        }
        if (!settled) {
            compute_sizes(result.root);
            sort_by_size(result.root);
        }
        return result;
    } catch (const std::bad_alloc&) {
        return ScanError{std::string(MEMORY_RAN_OUT)};
    }
}

}  // namespace tarvok
