#pragma once

// A Go Text Protocol engine run as a child process and driven through pipes, as a GTP
// controller drives it: our own morvelo-gtp, or GNU Go as an independent judge.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrin::testing {

class GtpProcess {
public:
    explicit GtpProcess(const std::string& program, std::vector<std::string> args = {}) {
        std::signal(SIGPIPE, SIG_IGN);  // a dead engine shows as a failed write, not a kill
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe");
        _pid = fork();
        if (_pid == 0) {
            dup2(toChild[0], STDIN_FILENO);
            dup2(fromChild[1], STDOUT_FILENO);
            close(toChild[1]);
            close(fromChild[0]);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        _in = toChild[1];
        _out = fromChild[0];
    }
    ~GtpProcess() {
        closeInput();
        if (_pid > 0) waitExit();
        close(_out);
    }

    void send(const std::string& text) {
        ASSERT_EQ(write(_in, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Sends one line and reads the response up to its empty line.
    std::string ask(const std::string& line) {
        send(line + "\n");
        return readResponse();
    }
    std::string readResponse() {
        std::string text;
        char c;
        while (text.size() < 2 || text.compare(text.size() - 2, 2, "\n\n") != 0) {
            const ssize_t n = read(_out, &c, 1);
            if (n <= 0) return text + "<eof>";
            text += c;
        }
        return text.substr(0, text.size() - 2);
    }
    void closeInput() {
        if (_in >= 0) close(_in);
        _in = -1;
    }
    // The exit status, once the program has stopped.
    int waitExit() {
        int status = 0;
        while (waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
        }
        _pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t _pid = -1;
    int _in = -1;
    int _out = -1;
};

}  // namespace kestrin::testing
