#include "OpcUaTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr auto kStartTimeout = std::chrono::seconds(120);

std::string nodeModules() {
    if (const char* dir = std::getenv("KORVO_OPCUA_NODE_MODULES"); dir != nullptr && *dir) {
        return dir;
    }
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const std::string base =
        cache != nullptr && *cache ? std::string(cache) : std::string(home ? home : "") + "/.cache";
    return base + "/korvo/opcua-server/node_modules";
}

std::string findNode() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = dir + "/node";
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

bool waitExit(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

std::string OpcUaTestServer::unavailableReason() {
    if (findNode().empty()) {
        return "node is not installed: run scripts/ensure-opcua-server.sh";
    }
    if (!fs::exists(nodeModules() + "/node-opcua/package.json")) {
        return "node-opcua is not installed in " + nodeModules() +
               ": run scripts/ensure-opcua-server.sh";
    }
    return {};
}

std::uint16_t OpcUaTestServer::freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(s);
    return ntohs(a.sin_port);
}

OpcUaTestServer::~OpcUaTestServer() {
    stop();
}

std::string OpcUaTestServer::logTail() const {
    std::ifstream in(dir_ + "/server.log");
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

bool OpcUaTestServer::start(const std::string& script, const std::vector<std::string>& extraArgs,
                            std::string* error) {
    stop();
    script_ = script;
    extraArgs_ = extraArgs;
    port_ = freePort();
    return launch(error);
}

bool OpcUaTestServer::restart(std::string* error) {
    const std::uint16_t port = port_;
    stop();
    port_ = port;
    return launch(error);
}

bool OpcUaTestServer::launch(std::string* error) {
    std::string pattern = (fs::temp_directory_path() / "korvo-opcua-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        *error = "cannot create a temporary folder";
        return false;
    }
    dir_ = pattern;
    const std::string node = findNode();
    const std::string log = dir_ + "/server.log";
    std::vector<std::string> args = {node,    script_,      "--port", std::to_string(port_),
                                     "--pki", dir_ + "/pki"};
    args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string(*e).rfind("NODE_PATH=", 0) != 0) {
            env.emplace_back(*e);
        }
    }
    env.push_back("NODE_PATH=" + nodeModules());
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc = ::posix_spawn(&pid_, node.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid_ = -1;
        *error = "cannot start node";
        return false;
    }

    const auto end = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("LISTENING ", 0) == 0) {
                return true;
            }
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            *error = "the server ended at start:\n" + logTail();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    *error = "the server did not listen in time:\n" + logTail();
    stop();
    return false;
}

void OpcUaTestServer::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitExit(pid_, std::chrono::seconds(10));
        pid_ = -1;
    }
}

void OpcUaTestServer::freeze() {
    if (pid_ > 0) {
        ::kill(pid_, SIGSTOP);
        frozen_ = true;
    }
}

void OpcUaTestServer::resume() {
    if (pid_ > 0) {
        ::kill(pid_, SIGCONT);
        frozen_ = false;
    }
}

void OpcUaTestServer::stop() {
    if (pid_ > 0) {
        if (frozen_) {
            resume();
        }
        ::kill(pid_, SIGTERM);
        if (!waitExit(pid_, std::chrono::seconds(5))) {
            ::kill(pid_, SIGKILL);
            waitExit(pid_, std::chrono::seconds(10));
        }
        pid_ = -1;
    }
    if (!dir_.empty()) {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        dir_.clear();
    }
}
