#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

struct sqlite3;

namespace korvo::hostdb {

// Copies the write-ahead log back into the database file on a thread of its own, with a
// connection of its own, so that a commit does not wait for a checkpoint: the writer's commits
// wake it once the log has grown past a threshold. A writer that never pauses long enough for
// the copy to catch up waits for the round under way at a hard limit and then checkpoints by
// itself, so the log stays bounded. Also counts the writer's commits.
class WalCheckpointer {
public:
    // SQLite's own automatic checkpoint threshold, in pages.
    static constexpr int kPaginas = 1000;
    static constexpr int kLimite = 10 * kPaginas;

    // Opens its connection to path; without one the writer keeps checkpointing by itself.
    explicit WalCheckpointer(const QString& path, int paginas = kPaginas, int limite = kLimite);
    // Stops the thread; a checkpoint under way is finished first.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Takes over the writer's checkpoints.
    void attach(sqlite3* writer);
    // Commits of the attached writer that reached the log.
    std::uint64_t commits() const { return commits_; }

private:
    static int aoGravar(void* self, sqlite3* writer, const char* base, int paginas);
    void executar();

    const int paginas_;
    const int limite_;
    sqlite3* db_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable sinal_;
    std::mutex ronda_; // held for each checkpoint, by either side
    bool pendente_ = false;
    bool parar_ = false;
    std::atomic<std::uint64_t> commits_{0};
};

} // namespace korvo::hostdb
