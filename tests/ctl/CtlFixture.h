#pragma once

// vantorctl as a script runs it: the built program, its exit status, its standard output and
// error, and the simulated mice's memory in the --simulate-state file before and after.
#include "ctl/Ctl.h"
#include "device/SimulatedFactory.h"
#include "library/BackupFile.h"
#include "platform/SimulatedHidBus.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vantor {

struct Ran
{
    int status = -1;
    QString out;
    QString err;
};

class CtlProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("run")));
        QFile::setPermissions(RuntimeFolder(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    // A state file with one factory mouse per model; their paths are /dev/hidraw-sim1, 2, ...
    QString State(std::initializer_list<int> models, const QString& name = QStringLiteral("state"))
    {
        CSimulatedHidBus bus;
        for (int model : models)
            bus.Plug(MakeFactoryMouse(model));
        const QString file = Path(name);
        EXPECT_EQ(bus.SaveState(file.toStdU16String()), 1);
        return file;
    }

    // The memory of every mouse of a state file, by path.
    static std::map<std::u16string, std::vector<uint8_t>> Memories(const QString& stateFile)
    {
        CSimulatedHidBus bus;
        std::map<std::u16string, std::vector<uint8_t>> memories;
        if (bus.LoadState(stateFile.toStdU16String()) != 1)
            return memories;
        for (const std::u16string& path : bus.Paths())
            memories[path] = bus.MouseAt(path)->Memory();
        return memories;
    }

    // Changes bytes of the mouse at `path` in a state file, as if someone had used the window.
    static void Poke(const QString& stateFile, const std::u16string& path,
                     std::initializer_list<std::pair<int, uint8_t>> bytes)
    {
        CSimulatedHidBus bus;
        ASSERT_EQ(bus.LoadState(stateFile.toStdU16String()), 1);
        for (const auto& [address, value] : bytes)
            bus.MouseAt(path)->Memory()[static_cast<size_t>(address)] = value;
        ASSERT_EQ(bus.SaveState(stateFile.toStdU16String()), 1);
    }

    // The environment of every run: this test's own home, settings and lock folder, so that
    // no run meets the user's window or another test's lock.
    QStringList Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), Path(QStringLiteral("Documents")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeFolder());
        env.remove(QStringLiteral("COLUMNS"));
        env.insert(QStringLiteral("VANTORCTL"), QStringLiteral(VANTORCTL_PROGRAM));
        return env.toStringList();
    }
    QString RuntimeFolder() const { return Path(QStringLiteral("run")); }

    // Runs the program to its end; `input` on its standard input (closed at once when empty);
    // `fileSizeLimit` bytes at most per file it writes (0: no limit), as on a full disk.
    Ran Run(const QStringList& arguments, const QByteArray& input = {}, long fileSizeLimit = 0)
    {
        return RunProgram(QStringLiteral(VANTORCTL_PROGRAM), arguments, input, fileSizeLimit);
    }

    // A shell line in the test's folder, with the program as $VANTORCTL.
    Ran RunShell(const QString& line)
    {
        return RunProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line}, {}, 0);
    }

    Ran RunProgram(const QString& program, const QStringList& arguments, const QByteArray& input,
                   long fileSizeLimit)
    {
        QProcess process;
        process.setEnvironment(Environment());
        process.setWorkingDirectory(dir.path());
        if (fileSizeLimit > 0)
            process.setChildProcessModifier([fileSizeLimit] {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{static_cast<rlim_t>(fileSizeLimit),
                                   static_cast<rlim_t>(fileSizeLimit)};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        process.start(program, arguments);
        Ran ran;
        if (!process.waitForStarted())
            return ran;
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return ran;
        }
        ran.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        ran.out = QString::fromUtf8(process.readAllStandardOutput());
        ran.err = QString::fromUtf8(process.readAllStandardError());
        return ran;
    }

    // Starts the program and returns once its standard error has said each of `texts`, in this
    // order: a run that is under way (holding the mouse, retrying) while the test does more.
    std::unique_ptr<QProcess> StartUntil(const QStringList& arguments, const QStringList& texts)
    {
        auto process = std::make_unique<QProcess>();
        process->setEnvironment(Environment());
        process->setWorkingDirectory(dir.path());
        process->setReadChannel(QProcess::StandardError);
        process->start(QStringLiteral(VANTORCTL_PROGRAM), arguments);
        QByteArray err;
        qsizetype from = 0;
        for (const QString& text : texts) {
            const QByteArray wanted = text.toUtf8();
            while (err.indexOf(wanted, from) < 0 && process->waitForReadyRead(60000))
                err += process->readAllStandardError();
            const qsizetype at = err.indexOf(wanted, from);
            EXPECT_GE(at, 0) << "waiting for " << text.toStdString() << " in " << err.toStdString();
            if (at < 0)
                break;
            from = at + wanted.size();
        }
        return process;
    }

    // A run on a terminal (a pseudo-terminal of `columns` columns as its standard input, output
    // and error). Each time the output has said a text of `replies`, the test types its reply;
    // "\x03" is Ctrl-C. The whole output, as the terminal got it.
    struct Reply
    {
        QByteArray when;
        QByteArray type;
    };
    // With `input`, standard input is a pipe that carries it instead (the terminal stays the
    // controlling one, as for `cat b.vbk | vantorctl restore -` typed at a prompt).
    Ran RunOnTerminal(const QStringList& arguments, const std::vector<Reply>& replies,
                      int columns = 80, const QByteArray& input = {})
    {
        int pipeEnds[2] = {-1, -1};
        if (!input.isEmpty() && ::pipe(pipeEnds) != 0)
            return Ran{};
        Ran ran;
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = 24;
        int master = -1;
        std::vector<QByteArray> words{QByteArray(VANTORCTL_PROGRAM)};
        for (const QString& a : arguments)
            words.push_back(a.toUtf8());
        std::vector<char*> argv;
        for (QByteArray& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        std::vector<QByteArray> envWords;
        for (const QString& e : Environment())
            envWords.push_back(e.toUtf8());
        std::vector<char*> envp;
        for (QByteArray& e : envWords)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const QByteArray folder = dir.path().toUtf8();
        const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
        if (child == 0) {
            if (::chdir(folder.constData()) != 0)
                ::_exit(127);
            if (pipeEnds[0] >= 0) {
                ::dup2(pipeEnds[0], 0);
                ::close(pipeEnds[0]);
                ::close(pipeEnds[1]);
            }
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        if (child < 0)
            return ran;
        if (pipeEnds[0] >= 0) {
            ::close(pipeEnds[0]);
            // A backup is far below a pipe's buffer: the write does not wait for the reader.
            const bool written = ::write(pipeEnds[1], input.constData(),
                                         static_cast<size_t>(input.size())) == input.size();
            ::close(pipeEnds[1]);
            EXPECT_TRUE(written);
        }
        QByteArray out;
        size_t next = 0;
        char buffer[4096];
        bool stuck = false;
        for (;;) {
            pollfd watch{master, POLLIN, 0};
            if (::poll(&watch, 1, 120000) <= 0) {
                stuck = true; // two minutes without a word: the program is ended, the test fails
                break;
            }
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0)
                break; // the program ended: the terminal is closed
            out.append(buffer, got);
            if (next < replies.size() && out.contains(replies[next].when)) {
                const QByteArray& type = replies[next].type;
                if (::write(master, type.constData(), static_cast<size_t>(type.size())) < 0)
                    break;
                ++next;
            }
        }
        if (stuck)
            ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(master);
        ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        ran.out = QString::fromUtf8(out);
        ran.err = ran.out;
        return ran;
    }

    // The lines of standard error that are not progress lines.
    static QStringList ErrorLines(const Ran& ran)
    {
        QStringList lines;
        for (const QString& line : ran.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (line.startsWith(QLatin1String("vantorctl: ")))
                lines << line;
        return lines;
    }

    QStringList Sim(const QString& state, const QStringList& rest) const
    {
        return QStringList{QStringLiteral("--simulate"), QStringLiteral("--simulate-state"),
                           state} +
               rest;
    }

    QTemporaryDir dir;
};

inline const std::u16string kFirst = u"/dev/hidraw-sim1";
inline const std::u16string kSecond = u"/dev/hidraw-sim2";

} // namespace vantor
