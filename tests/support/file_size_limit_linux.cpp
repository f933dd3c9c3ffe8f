/*
 * Lowers only the soft RLIMIT_FSIZE and keeps the hard maximum, so an oversized write fails with
 * EFBIG. SIGXFSZ is ignored, because otherwise that signal would kill the process. The destructor
 * restores the previous limit and handler.
 */
#include <sys/resource.h>

#include <csignal>

#include "tests/support/file_size_limit.h"

namespace wl::test {

FileSizeLimit::FileSizeLimit(uint64_t bytes) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    previousCurrent_ = limit.rlim_cur;
    previousMaximum_ = limit.rlim_max;
    limit.rlim_cur = bytes;
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    const rlimit previous{static_cast<rlim_t>(previousCurrent_),
                          static_cast<rlim_t>(previousMaximum_)};
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, previousHandler_);
}

}  // namespace wl::test
