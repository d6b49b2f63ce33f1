/*
 * The handler and Disarm both post one semaphore, and the watchdog thread sleeping on it tells
 * them apart by g_closing. After a signal, Watch keeps polling that flag while the main thread
 * gets its chance to finish. Only when the grace period runs out does it write the summary itself
 * and end the process.
 */
#include "app/StopSignals.h"

#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "app/Application.h"

namespace luagame {
namespace {

// A signal handler reaches the program only through globals; these are its only state.
Application* g_app = nullptr;
volatile std::sig_atomic_t g_signal = 0;
std::atomic<bool> g_closing{false};
sem_t g_wake;
struct sigaction g_previousInt;
struct sigaction g_previousTerm;

void OnStopSignal(int signal) {
    // The first signal fixes the exit code: SIGINT (2) followed by SIGTERM (15) still gives 130
    // from ExitCode.
    if (g_signal == 0) {
        g_signal = signal;
    }
    if (g_app != nullptr) {
        g_app->Interrupt(128 + signal);  // atomic stores only
    }
    sem_post(&g_wake);  // async-signal-safe
}

}  // namespace

StopSignals::StopSignals(Application& app, std::function<std::string()> summaryLine,
                         std::chrono::milliseconds grace)
    : summaryLine_(std::move(summaryLine)), grace_(grace) {
    // The globals and the semaphore must be ready before sigaction, since a signal may arrive as
    // soon as a handler is installed.
    g_app = &app;
    g_signal = 0;
    g_closing = false;
    sem_init(&g_wake, 0, 0);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_previousInt);
    sigaction(SIGTERM, &action, &g_previousTerm);
    watchdog_ = std::thread([this] { Watch(); });
}

void StopSignals::Disarm() {
    // Only the first call posts, so the destructor may call this again after the main thread has.
    if (!g_closing.exchange(true)) {
        sem_post(&g_wake);
    }
}

StopSignals::~StopSignals() {
    // The handlers go back first so that later signals do not reach the semaphore, and the join
    // precedes sem_destroy because Watch waits on it.
    sigaction(SIGINT, &g_previousInt, nullptr);
    sigaction(SIGTERM, &g_previousTerm, nullptr);
    Disarm();
    watchdog_.join();
    sem_destroy(&g_wake);
    g_app = nullptr;
}

int StopSignals::ExitCode() {
    return g_signal == 0 ? 0 : 128 + g_signal;
}

void StopSignals::Watch() {
    while (sem_wait(&g_wake) != 0 && errno == EINTR) {
    }
    if (g_closing) {
        return;
    }
    // The main thread normally finishes the frame, prints the summary and closes us well
    // within the grace period.
    const auto deadline = std::chrono::steady_clock::now() + grace_;
    while (std::chrono::steady_clock::now() < deadline) {
        timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
        if (g_closing) {
            return;
        }
    }
    // _exit flushes no stdio buffers, so pending output is written here, ahead of the direct
    // writes below.
    std::fflush(stdout);
    std::string line = summaryLine_() + "\n";
    const char note[] = "luagame: the frame did not stop; exiting without finishing it\n";
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, note, sizeof note - 1);
    ignored = ::write(STDOUT_FILENO, line.data(), line.size());
    ::_exit(ExitCode());
}

}  // namespace luagame
