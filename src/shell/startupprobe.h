#pragma once

// Start-up timing for the benchmarks, off unless asked for. With VEXTOR_EXIT_WHEN_IDLE set
// to the CLOCK_MONOTONIC time in nanoseconds at which the launcher started the process,
// the program waits for its first window to be exposed and painted and for the event loop
// to come round once more, prints "idle-ns N" (N: nanoseconds since that launch time) on
// standard output and quits. Without the variable nothing is installed.
//
// Header-only, so that a bare Qt program can take the same measurement without linking
// anything of ours.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace vextor {

namespace startupprobe {

class IdleProbe : public QObject
{
public:
    explicit IdleProbe(long long launchedNs)
        : m_launchedNs(launchedNs)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_armed && event->type() == QEvent::Expose) {
            auto *window = qobject_cast<QWindow *>(watched);
            if (window && window->isExposed()) {
                m_armed = true;
                // The expose paints the window before the loop comes round to this timer.
                QTimer::singleShot(0, this, [this] { report(); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void report()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long nowNs = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
        std::printf("idle-ns %lld\n", nowNs - m_launchedNs);
        std::fflush(stdout);
        // exit(), not quit(): quit() first asks every window to close, and a window may ask
        // the user whether to.
        QCoreApplication::exit(0);
    }

    long long m_launchedNs;
    bool m_armed = false;
};

// Call once, after the application object exists and before its event loop runs.
inline void armFromEnvironment(QCoreApplication &app)
{
    const char *value = std::getenv("VEXTOR_EXIT_WHEN_IDLE");
    if (!value || !*value)
        return;
    char *end = nullptr;
    const long long launchedNs = std::strtoll(value, &end, 10);
    if (*end != '\0' || launchedNs <= 0)
        return;
    app.installEventFilter(new IdleProbe(launchedNs));
}

} // namespace startupprobe

} // namespace vextor
