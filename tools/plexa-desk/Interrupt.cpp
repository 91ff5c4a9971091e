#include "Interrupt.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "ExitCodes.h"

namespace desk {

void EndCleanlyOnInterrupt() {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    // Threads started later inherit the mask, so only the waiter below
    // ever takes the signal.
    if (pthread_sigmask(SIG_BLOCK, &interrupt, nullptr) != 0) return;
    std::thread([interrupt] {
        int signal = 0;
        if (sigwait(&interrupt, &signal) != 0) return;
        static const char message[] = "\nplexa-desk: interrupted\n";
        if (::write(STDERR_FILENO, message, sizeof message - 1) < 0) {
            // Nothing more to say where standard error is gone.
        }
        _exit(kExitInterrupted);
    }).detach();
}

}  // namespace desk
