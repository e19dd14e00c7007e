/*
 * Repeats write until the text is out or the descriptor takes no more.
 */
#include "WriteAll.h"

#include <unistd.h>

#include <cerrno>

bool WriteAll(int fd, std::string_view text, size_t* written) {
    size_t done = 0;
    bool whole = true;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                // A write that returns 0 sets no errno, so without this the caller would read a
                // stale value.
                errno = ENOSPC;
            }
            whole = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (written != nullptr) {
        *written = done;
    }
    return whole;
}
