#include "host/process_setup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "host/held_temporaries.h"

namespace host {
namespace {

// Opens /dev/null on a closed standard descriptor, read-only (see PrepareProcess).
void FillIfClosed(int fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
    // The lower descriptors are open by now, so open gives this one.
    int got = ::open("/dev/null", O_RDONLY);
    if (got >= 0 && got != fd) {
        ::dup2(got, fd);
        ::close(got);
    }
}

}  // namespace

void PrepareProcess() {
    for (int fd = 0; fd <= 2; ++fd) FillIfClosed(fd);
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    InstallTemporaryCleanup();
}

std::vector<std::string> CommandLine(int argc, char** argv) {
    if (argc < 1 || !argv) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace host
