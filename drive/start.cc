/*
 * Prepares the process before it opens anything.
 */
#include "start.h"

#include <fcntl.h>

#include <csignal>
#include <new>

#include "fail.h"
#include "output.h"

namespace frame {

void start() {
  // The ascending order matters: open takes the lowest free number, so each closed descriptor gets
  // its own /dev/null.
  for (int fd = 0; fd <= 2; fd++)
    if (fcntl(fd, F_GETFD) < 0) open("/dev/null", O_RDONLY);
  std::set_new_handler(out_of_memory);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, nullptr);
  undo_outputs_on_signals();
}

}  // namespace frame
