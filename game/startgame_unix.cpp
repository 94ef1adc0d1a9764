// SPDX-License-Identifier: MIT
#include "startgame.h"

#include <QByteArrayList>
#include <QFile>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

extern char **environ;

std::optional<ProgramCall> gameStartCall(const QString &program, std::optional<SteamClient> client,
                                         const ProgramLookup &findProgram,
                                         const QStringList &arguments)
{
    // Left 4 Dead is a Windows program: here the Steam client runs it.
    if (isWindowsProgram(program))
        return steamLaunchCall(client, findProgram, arguments);
    return ProgramCall {program, arguments};
}

QByteArray absoluteProgramPath(const QByteArray &workingFolder, const QByteArray &program)
{
    const QByteArray joined = program.startsWith('/') ? program : workingFolder + '/' + program;
    QList<QByteArray> kept;
    for (const QByteArray &segment : joined.split('/')) {
        if (segment == "..") {
            if (!kept.isEmpty())
                kept.removeLast();
        } else if (!segment.isEmpty() && segment != ".") {
            kept.append(segment);
        }
    }
    return '/' + kept.join('/');
}

namespace {

// What the child runs on, in a mapping of its own that nothing else touches:
// we free and reuse our heap while we end, the child still reading. Its
// stack lies above.
struct ChildStart
{
    char **argv;
    char **envp;
    int ended[2]; // a pipe: its end of writing closes when we have ended
};

constexpr std::size_t childStackSize = 64 * 1024;

// The child, sharing our memory until its exec: system calls only (no
// library state, no allocation, no sanitizer's bookkeeping). It starts with
// every signal blocked, sets each to its default, then unblocks them; takes a
// session of its own and the null device for its streams; waits until we
// have ended, so that its exec, not our end, lets go of our memory; execs.
__attribute__((no_sanitize("address", "undefined"))) int runChild(void *data)
{
    const auto *start = static_cast<const ChildStart *>(data);
    // The kernel's struct sigaction and its set of 64 signals: SIG_DFL, no
    // flags, no mask.
    const struct
    {
        void (*handler)(int);
        unsigned long flags;
        void (*restorer)();
        std::uint64_t mask;
    } defaultAction {SIG_DFL, 0, nullptr, 0};
    for (long signal = 1; signal <= 64; ++signal)
        ::syscall(SYS_rt_sigaction, signal, &defaultAction, nullptr, sizeof(std::uint64_t));
    const std::uint64_t noSignal = 0;
    ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &noSignal, nullptr, sizeof(noSignal));
    ::syscall(SYS_setsid);
    const long null = ::syscall(SYS_openat, AT_FDCWD, "/dev/null", O_RDWR);
    if (null >= 0) {
        for (long stream = 0; stream < 3; ++stream) {
            if (null != stream)
                ::syscall(SYS_dup3, null, stream, 0);
        }
        if (null > 2)
            ::syscall(SYS_close, null);
    }
    ::syscall(SYS_close, long(start->ended[1]));
    char byte;
    while (::syscall(SYS_read, long(start->ended[0]), &byte, 1) < 0) { }
    ::syscall(SYS_close, long(start->ended[0]));
    ::syscall(SYS_execve, start->argv[0], start->argv, start->envp);
    ::syscall(SYS_exit, 127);
    return 127;
}

} // namespace

void startGame(const ProgramCall &call)
{
    // Qt's text of the working folder is lossy when its name is not valid
    // UTF-8: the kernel's bytes are used. Without a working folder (it was
    // removed) the kernel resolves a relative program as it stands.
    QByteArray program = QFile::encodeName(call.program);
    if (char *workingFolder = ::getcwd(nullptr, 0)) {
        program = absoluteProgramPath(workingFolder, program);
        std::free(workingFolder);
    }
    QList<QByteArray> strings = {program};
    for (const QString &argument : call.arguments)
        strings.append(QFile::encodeName(argument));
    std::size_t environmentSize = 0;
    while (environ[environmentSize])
        ++environmentSize;

    // The pointer arrays, every string, then the stack.
    const std::size_t pointerCount = std::size_t(strings.size()) + 1 + environmentSize + 1;
    std::size_t size = sizeof(ChildStart) + sizeof(char *) * pointerCount;
    for (const QByteArray &string : strings)
        size += std::size_t(string.size()) + 1;
    for (std::size_t i = 0; i < environmentSize; ++i)
        size += std::strlen(environ[i]) + 1;
    size = (size + 15) / 16 * 16;
    void *mapping = ::mmap(nullptr, size + childStackSize, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return;
    auto *start = static_cast<ChildStart *>(mapping);
    auto **pointer = reinterpret_cast<char **>(start + 1);
    char *text = reinterpret_cast<char *>(pointer + pointerCount);
    const auto copy = [&text](const char *string, std::size_t length) {
        char *copied = static_cast<char *>(std::memcpy(text, string, length + 1));
        text += length + 1;
        return copied;
    };
    start->argv = pointer;
    for (const QByteArray &string : strings)
        *pointer++ = copy(string.constData(), std::size_t(string.size()));
    *pointer++ = nullptr;
    start->envp = pointer;
    for (std::size_t i = 0; i < environmentSize; ++i)
        *pointer++ = copy(environ[i], std::strlen(environ[i]));
    *pointer = nullptr;
    if (::pipe2(start->ended, O_CLOEXEC) != 0)
        return;

    // One start that shares our memory instead of copying it (a fork copies
    // the window's whole memory map), and that we do not wait for: after
    // vfork or posix_spawn we would wait for the exec and then, as the last
    // user of our memory, unmap it all as we end. Here the child's exec does
    // that once we have ended. A failed start goes unreported. None of our
    // signal handlers may run in the child before it has reset them.
    sigset_t every;
    sigset_t ours;
    sigfillset(&every);
    pthread_sigmask(SIG_SETMASK, &every, &ours);
    ::clone(runChild, static_cast<char *>(mapping) + size + childStackSize, CLONE_VM | SIGCHLD,
            start);
    pthread_sigmask(SIG_SETMASK, &ours, nullptr);
    ::close(start->ended[0]);
}
