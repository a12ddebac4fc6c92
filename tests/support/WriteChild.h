#pragma once

// Runs file writes in a child process: under a file-size limit, as a user without the right to
// write a read-only folder, or killed at random points. The child ends with _exit, so nothing of
// the test process (its leak check, its buffers) runs twice.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantor {

struct ChildLimits
{
    long long fileSizeLimit = -1; // bytes a file of the child may grow to; -1 no limit
    bool withoutRights = false;   // the child drops root's right to write any folder
};

// What the child's write returned, and the line it reported through `say`.
struct ChildResult
{
    int status = -1; // the child's exit status (its write's result), -1 when it did not exit
    std::string said;
};

inline ChildResult RunWriteChild(const ChildLimits& limits,
                                 const std::function<int(std::string& say)>& write)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        if (limits.fileSizeLimit >= 0) {
            // As `trap '' XFSZ; ulimit -f`: the write sees its error instead of a signal.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(limits.fileSizeLimit),
                               static_cast<rlim_t>(limits.fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (limits.withoutRights && ::geteuid() == 0 &&
            (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(125);
        std::string say;
        const int status = write(say);
        if (!say.empty() && ::write(channel[1], say.data(), say.size()) < 0)
            ::_exit(126);
        ::_exit(status & 0xFF);
    }
    ::close(channel[1]);
    ChildResult result;
    char buffer[512];
    ssize_t n = 0;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0)
        result.said.append(buffer, static_cast<size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    return result;
}

inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The names in `folder`, hidden ones included.
inline QStringList FolderNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// What the kills of one writer left.
struct KillFigures
{
    int rounds = 0;
    int first = 0;       // the target held the first version, whole
    int second = 0;      // it held the second version, whole
    int wrong = 0;       // neither, or not whole
    int pendingLeft = 0; // the kill fell between naming the new file and giving it the target's
                         // name: the pending name stays until the next write removes it
    int otherLeft = 0;   // any other name beside the target
};

// Kills a child at a random point of its writes, `rounds` times. The child writes two versions
// by turns over the target (`write(false)` the first, `write(true)` the second), back to back,
// starting with the one the target does not hold, until it is killed; the kill comes after a
// random time of up to two writes, so that it lands anywhere inside the first or the second
// write. The target must then hold one of the versions, whole, as `read` tells (1 or 2 for the
// version it recognises, 0 for anything else). Nothing but the target may stay in the folder,
// except the pending name of a write killed just before its rename.
inline KillFigures KillWritesAtRandom(const QString& folder, const QString& target,
                                      const QString& pending, int rounds,
                                      const std::function<int(bool second)>& write,
                                      const std::function<int()>& read, unsigned seed)
{
    KillFigures figures;
    // How long one write takes here, to spread the kills over it.
    const auto start = std::chrono::steady_clock::now();
    constexpr int kTimed = 10;
    for (int i = 0; i < kTimed; ++i)
        write(i % 2 == 1);
    const auto perWrite = (std::chrono::steady_clock::now() - start) / kTimed;
    const long long spanUs = std::max<long long>(
        1, 2 * std::chrono::duration_cast<std::chrono::microseconds>(perWrite).count());
    std::mt19937 random(seed);
    std::uniform_int_distribution<long long> delayUs(0, spanUs);
    for (int round = 0; round < rounds; ++round) {
        // On a busy machine a write can take far longer than the ones timed above (a slow
        // fsync), and the kills then all fall inside the first write: the span grows until the
        // kills reach both versions.
        if (round > 0 && round % 20 == 0 && (figures.first == 0 || figures.second == 0))
            delayUs = std::uniform_int_distribution<long long>(0, delayUs.max() * 2);
        const bool startSecond = read() != 2;
        int ready[2];
        if (::pipe(ready) != 0)
            break;
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            // A first write of what the target holds already makes the child as quick as the
            // writer timed above; the kill comes after it.
            write(!startSecond);
            const char go = 1;
            if (::write(ready[1], &go, 1) != 1)
                ::_exit(1);
            for (bool second = startSecond;; second = !second)
                write(second);
        }
        ::close(ready[1]);
        char go = 0;
        if (::read(ready[0], &go, 1) != 1)
            ++figures.wrong;
        ::close(ready[0]);
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::microseconds(delayUs(random));
        while (std::chrono::steady_clock::now() < until) {
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ++figures.rounds;
        const int version = read();
        if (version == 1)
            ++figures.first;
        else if (version == 2)
            ++figures.second;
        else
            ++figures.wrong;
        const QString pendingName = QFileInfo(pending).fileName();
        const QString targetName = QFileInfo(target).fileName();
        for (const QString& name : FolderNames(folder)) {
            if (name == pendingName)
                ++figures.pendingLeft;
            else if (name != targetName)
                ++figures.otherLeft;
        }
    }
    return figures;
}

// Rounds of the kill tests: short by default, VANTOR_KILL_ROUNDS for the long form.
inline int KillRounds()
{
    const char* rounds = std::getenv("VANTOR_KILL_ROUNDS");
    return rounds && std::atoi(rounds) > 0 ? std::atoi(rounds) : 200;
}

} // namespace vantor
